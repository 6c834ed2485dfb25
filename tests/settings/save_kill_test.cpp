// Saves killed at random moments. Each round a child process starts a save -
// of a readme file (the whole-file replace the preview window uses) or of one
// value of a settings file (the profile write the main window uses) - and is
// killed with SIGKILL at a random moment within the time such a save takes.
// Afterwards:
//   - the target must be whole: its old bytes or its new bytes, nothing else;
//   - whatever else is in the folder is a leftover of a killed save; the only
//     leftover allowed is one named in the last moment before the rename,
//     which already holds the whole new content. A leftover holding anything
//     else (a save cut off in the middle of writing) is a failure.
//
//   save_kill_test [ROUNDS [SIZE_MB [FOLDER]]]
//
// ROUNDS (default 200) rounds of each kind, files of SIZE_MB megabytes
// (default 8), in a new folder under FOLDER (default $TMPDIR or /tmp; use a
// folder on a real disk, where flushing takes time). Prints the figures and
// exits 1 when a target was torn or a leftover holds a partial write.
#include "profile.h"
#include "safefile.h"

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

std::string contentOf(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void put(const fs::path& p, const std::string& bytes)
{
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

struct Kind {
    const char* name;
    fs::path target;
    // The file's content once round r's save is done.
    std::string (*content)(const Kind&, int r);
    // Runs round r's save (in the child), which gives the file content.
    void (*save)(const Kind&, int r, const std::string& content);
    std::string filler;  // what makes the file big
};

std::string readmeContent(const Kind& k, int r)
{
    return "round " + std::to_string(r) + "\r\n" + k.filler;
}
void readmeSave(const Kind& k, int, const std::string& content)
{
    safefile::replace(k.target.string(), content, true);
}

// The settings file: other sections first, the key last, so a write changes
// only the last line.
std::string settingsValue(int r)
{
    return "value of round " + std::to_string(r);
}
std::string settingsContent(const Kind& k, int r)
{
    return k.filler + "[syoki]\r\ncyosaku=" + settingsValue(r) + "\r\n";
}
void settingsSave(const Kind& k, int r, const std::string&)
{
    profile::writeString(k.target.string(), "syoki", "cyosaku", settingsValue(r));
}

struct Figures {
    int rounds = 0;
    int old = 0, now = 0, torn = 0;
    int leftovers = 0, partialLeftovers = 0, otherEntries = 0;
    double seconds = 0;
};

// Starts round r's save in a child process; returns its pid once the child
// is about to save.
pid_t startSave(const Kind& k, int r, const std::string& content)
{
    int ready[2];
    if (::pipe(ready) != 0)
        std::exit(2);
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(ready[0]);
        (void)!::write(ready[1], "x", 1);
        try {
            k.save(k, r, content);
        } catch (...) {
            _exit(3);
        }
        _exit(0);
    }
    ::close(ready[1]);
    char c;
    (void)!::read(ready[0], &c, 1);
    ::close(ready[0]);
    return pid;
}

Figures run(const Kind& k, int rounds, std::mt19937_64& rng)
{
    Figures f;
    put(k.target, k.content(k, 0));
    // How long a save takes in a child, left alone: the kills fall within it.
    std::vector<double> times;
    for (int i = 1; i <= 3; ++i) {
        const auto start = Clock::now();
        const pid_t pid = startSave(k, i, k.content(k, i));
        int status = 0;
        ::waitpid(pid, &status, 0);
        times.push_back(std::chrono::duration<double>(Clock::now() - start).count());
    }
    std::sort(times.begin(), times.end());
    f.seconds = times[1];
    put(k.target, k.content(k, 0));
    std::uniform_real_distribution<double> when(0.0, 1.2 * f.seconds);

    const fs::path dir = k.target.parent_path();
    std::map<std::string, bool> seen;  // leftovers already counted
    for (int r = 1; r <= rounds; ++r) {
        const std::string before = contentOf(k.target);
        const std::string after = k.content(k, r);
        const pid_t pid = startSave(k, r, after);
        std::this_thread::sleep_for(std::chrono::duration<double>(when(rng)));
        ::kill(pid, SIGKILL);
        int status = 0;
        ::waitpid(pid, &status, 0);

        const std::string is = contentOf(k.target);
        if (is == after)
            ++f.now;
        else if (is == before)
            ++f.old;
        else
            ++f.torn;
        for (const auto& e : fs::directory_iterator(dir)) {
            const std::string name = e.path().filename().string();
            if (e.path() == k.target || seen.count(name) ||
                name.find(k.target.filename().string()) == std::string::npos)
                continue;
            seen[name] = true;
            if (name.size() > 4 && name.compare(name.size() - 4, 4, ".tmp") == 0) {
                ++f.leftovers;
                if (contentOf(e.path()) != after) {
                    ++f.partialLeftovers;
                    std::fprintf(stderr, "round %d: leftover %s holds a partial write (%zu bytes)\n", r,
                                 name.c_str(), static_cast<std::size_t>(fs::file_size(e.path())));
                }
            } else {
                ++f.otherEntries;
                std::fprintf(stderr, "round %d: unexpected %s\n", r, name.c_str());
            }
        }
    }
    f.rounds = rounds;
    return f;
}

}  // namespace

int main(int argc, char** argv)
{
    const int rounds = argc > 1 ? std::atoi(argv[1]) : 200;
    const std::size_t size = (argc > 2 ? std::strtoul(argv[2], nullptr, 10) : 8) << 20;
    const char* tmp = std::getenv("TMPDIR");
    const fs::path base = argc > 3 ? fs::path(argv[3]) : fs::path(tmp && *tmp ? tmp : "/tmp");
    std::string templ = (base / "bunzora-save-kill-XXXXXX").string();
    if (!::mkdtemp(templ.data())) {
        std::perror("mkdtemp");
        return 2;
    }
    const fs::path root = templ;
    std::mt19937_64 rng(std::random_device{}());

    std::string line;
    for (int i = 0; i < 16; ++i)
        line += "a line of the explanation, \x93\xfa\x96\x7b\x8c\xea and more ";
    line += "\r\n";
    std::string readmeFiller;
    while (readmeFiller.size() < size)
        readmeFiller += line;
    std::string settingsFiller = "; other settings\r\n";
    for (int i = 0; settingsFiller.size() < size; ++i)
        settingsFiller += "[section" + std::to_string(i) + "]\r\nkey=" + std::string(200, 'v') + "\r\n";

    fs::create_directory(root / "readme");
    fs::create_directory(root / "settings");
    const Kind kinds[] = {
        {"readme saves", root / "readme" / "Readme.txt", readmeContent, readmeSave, readmeFiller},
        {"settings stores", root / "settings" / "bunzora.ini", settingsContent, settingsSave, settingsFiller},
    };
    bool ok = true;
    std::printf("%d rounds of each kind, files of %zu MB, in %s\n", rounds, size >> 20, root.c_str());
    for (const Kind& k : kinds) {
        const Figures f = run(k, rounds, rng);
        std::printf("%s: one save takes %.3f s; killed %d times: target old %d, new %d, torn %d; "
                    "leftovers %d (%d holding a partial write); other entries %d\n",
                    k.name, f.seconds, f.rounds, f.old, f.now, f.torn, f.leftovers, f.partialLeftovers,
                    f.otherEntries);
        ok = ok && f.torn == 0 && f.partialLeftovers == 0 && f.otherEntries == 0;
    }
    std::error_code ec;
    fs::remove_all(root, ec);
    std::printf(ok ? "PASS\n" : "FAIL\n");
    return ok ? 0 : 1;
}
