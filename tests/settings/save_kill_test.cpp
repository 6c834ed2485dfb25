// Saves killed at random moments, on every path a save can take: a rename
// over a plain file, a write in place of a hard-linked file, of a file in a
// folder the user may not write (its backup in the backup folder), of another
// user's file in a sticky folder, and a store of the three remembered values
// into a settings file in a folder the user may not write. Each round a child
// process starts a save and is killed with SIGKILL at a random moment within
// the time such a save takes. The content of every round differs from the one
// before in every byte, so a write cut off anywhere shows. Afterwards:
//   - the target holds its old bytes or its new bytes; anything else is torn,
//     and a torn target must have a backup holding its old bytes whole;
//   - every file under a backup's name ("<name>.<16 hex>.bak") holds the
//     whole content of some round; one that holds anything else is partial;
//   - temporary files (".<name>.<16 hex>.tmp") may be left by a kill, and
//     are gone after the next save that is not killed.
//
//   save_kill_test [ROUNDS [SIZE_MB [FOLDER]]]
//
// ROUNDS (default 200) rounds of each kind, files of SIZE_MB megabytes
// (default 8), in a new folder under FOLDER (default $TMPDIR or /tmp; use a
// folder on a real disk, where flushing takes time). The unprivileged kinds
// need root (they run as nobody) and are left out otherwise. Prints the
// figures and exits 1 when a target was torn without a whole backup or a
// backup's name holds a partial copy.
#include "files/safefile.h"
#include "settings/profile.h"

#include <grp.h>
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
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

constexpr uid_t kNobody = 65534;
constexpr uid_t kOtherUser = 4321;

std::string contentOf(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Writes the bytes into the file itself (truncating it), so a hard link and
// the file's owner stay.
// Writes bytes as the file's content; false when they did not all fit (a
// full folder), so a round never counts the harness's own short write as a
// torn save.
bool put(const fs::path& p, const std::string& bytes)
{
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out.close();
    return !out.fail();
}

bool endsWith(const std::string& s, const char* end)
{
    const std::size_t n = std::char_traits<char>::length(end);
    return s.size() >= n && s.compare(s.size() - n, n, end) == 0;
}

// Round r's content: size bytes, each different from the same byte of round
// r - 1 (round parity picks one of two alphabets, a per-round shift the letter).
std::string readmeContent(int r, std::size_t size)
{
    std::string s(size, '\0');
    const char base = r % 2 ? 'A' : 'a';
    for (std::size_t i = 0; i < size; ++i)
        s[i] = i % 64 == 63 ? '\n' : static_cast<char>(base + (i * 7 + static_cast<std::size_t>(r)) % 26);
    return s;
}

struct Kind {
    const char* name;
    fs::path target;
    fs::path backups;  // the backup folder given to the save
    bool unprivileged;
    bool settings;  // a store of the three values, not a readme save
};

std::string settingsFiller(std::size_t size)
{
    std::string s = "; other settings\r\n";
    for (int i = 0; s.size() < size; ++i)
        s += "[section" + std::to_string(i) + "]\r\nkey=" + std::string(200, 'v') + "\r\n";
    return s;
}

std::string settingsValue(int r, int key)
{
    return std::string(r % 2 ? "A" : "b") + std::to_string(r) + "-" + std::to_string(key) +
        std::string(600, r % 2 ? 'x' : 'Y');
}

std::string settingsContent(int r, const std::string& filler)
{
    return filler + "[syoki]\r\ncyosaku=" + settingsValue(r, 1) + "\r\nkaitou=" + settingsValue(r, 2) +
        "\r\nkaihatu=" + settingsValue(r, 3) + "\r\n";
}

// Runs round r's save in a child process; returns its pid once the child is
// about to save.
pid_t startSave(const Kind& k, int r, const std::string& content)
{
    int ready[2];
    if (::pipe(ready) != 0)
        std::exit(2);
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(ready[0]);
        if (k.unprivileged &&
            (::setgroups(0, nullptr) != 0 || ::setgid(kNobody) != 0 || ::setuid(kNobody) != 0))
            _exit(90);
        (void)!::write(ready[1], "x", 1);
        try {
            if (k.settings) {
                const std::string v1 = settingsValue(r, 1), v2 = settingsValue(r, 2),
                                  v3 = settingsValue(r, 3);
                settings::profile::File(k.target.string(), {k.backups.string()})
                    .writeStrings("syoki", {{"cyosaku", v1}, {"kaitou", v2}, {"kaihatu", v3}});
            } else {
                files::safe::replace(k.target.string(), content, {k.backups.string()});
            }
        } catch (const std::exception& e) {
            std::fprintf(stderr, "%s, round %d: %s\n", k.name, r, e.what());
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

struct Figures {
    int rounds = 0, old = 0, now = 0, tornWithBackup = 0, tornWithoutBackup = 0;
    int wholeBackups = 0, partialBackups = 0, temporaries = 0, temporariesAfterCleanSave = 0, failedSaves = 0;
    int noRoomForOld = 0;  // rounds left out: the old content itself did not fit
    double seconds = 0;
};

// The files under a backup's or a temporary file's name in dir and the backup folder.
std::vector<fs::path> leftovers(const Kind& k, const char* end)
{
    std::vector<fs::path> found;
    for (const fs::path& dir : {k.target.parent_path(), k.backups}) {
        std::error_code ec;
        for (const auto& e : fs::directory_iterator(dir, ec))
            if (endsWith(e.path().filename().string(), end))
                found.push_back(e.path());
    }
    return found;
}

Figures run(const Kind& k, int rounds, std::size_t size, std::mt19937_64& rng)
{
    Figures f;
    const std::string filler = k.settings ? settingsFiller(size) : std::string();
    auto content = [&](int r) { return k.settings ? settingsContent(r, filler) : readmeContent(r, size); };
    std::set<std::size_t> wholeContents;  // hashes of every round's content
    auto hash = [](const std::string& s) { return std::hash<std::string>{}(s); };

    // How long a save takes in a child, left alone: the kills fall within it.
    std::vector<double> times;
    for (int i = 1; i <= 3; ++i) {
        put(k.target, content(0));
        const auto start = Clock::now();
        const pid_t pid = startSave(k, i, content(i));
        int status = 0;
        ::waitpid(pid, &status, 0);
        times.push_back(std::chrono::duration<double>(Clock::now() - start).count());
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
            ++f.failedSaves;
    }
    std::sort(times.begin(), times.end());
    f.seconds = times[1];
    std::uniform_real_distribution<double> when(0.0, 1.2 * f.seconds);

    for (int r = 1; r <= rounds; ++r) {
        const std::string before = content(r - 1);
        const std::string after = content(r);
        wholeContents.insert(hash(before));
        wholeContents.insert(hash(after));
        if (!put(k.target, before)) {
            ++f.noRoomForOld;
            continue;
        }
        const pid_t pid = startSave(k, r, after);
        std::this_thread::sleep_for(std::chrono::duration<double>(when(rng)));
        ::kill(pid, SIGKILL);
        int status = 0;
        ::waitpid(pid, &status, 0);
        if (WIFEXITED(status) && WEXITSTATUS(status) != 0)
            ++f.failedSaves;

        bool wholeBackupOfBefore = false;
        for (const fs::path& b : leftovers(k, ".bak")) {
            const std::string bytes = contentOf(b);
            if (wholeContents.count(hash(bytes))) {
                ++f.wholeBackups;
                wholeBackupOfBefore = wholeBackupOfBefore || bytes == before;
            } else {
                ++f.partialBackups;
                std::fprintf(stderr, "%s, round %d: %s holds a partial copy (%zu bytes)\n", k.name, r,
                             b.c_str(), bytes.size());
            }
        }
        const std::string is = contentOf(k.target);
        if (is == after)
            ++f.now;
        else if (is == before)
            ++f.old;
        else if (wholeBackupOfBefore)
            ++f.tornWithBackup;
        else {
            ++f.tornWithoutBackup;
            std::fprintf(stderr, "%s, round %d: torn (%zu bytes) and no whole backup\n", k.name, r,
                         is.size());
        }
        // Whole backups are the user's to remove; here they go, so each round
        // counts its own.
        for (const fs::path& b : leftovers(k, ".bak"))
            fs::remove(b);
        f.temporaries += static_cast<int>(leftovers(k, ".tmp").size());
    }
    // A save that is not killed removes what the killed ones left.
    put(k.target, content(rounds));
    const pid_t pid = startSave(k, rounds + 1, content(rounds + 1));
    int status = 0;
    ::waitpid(pid, &status, 0);
    f.temporariesAfterCleanSave = static_cast<int>(leftovers(k, ".tmp").size());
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
    // Room for a few copies of each file: the target, its backup, the new
    // content and what killed saves leave until the next one removes it.
    std::error_code spaceError;
    const bool roomy = fs::space(root, spaceError).available >= 8 * size && !spaceError;
    ::chmod(root.c_str(), 0755);
    std::mt19937_64 rng(std::random_device{}());
    const bool privileged = ::geteuid() == 0;

    // Every kind in a folder of its own, with a backup folder the saving user may make.
    std::vector<Kind> kinds;
    auto folder = [&](const char* name, mode_t mode) {
        const fs::path f = root / name;
        fs::create_directory(f);
        fs::create_directory(root / (std::string(name) + "-state"));
        ::chmod((root / (std::string(name) + "-state")).c_str(), 0777);
        ::chmod(f.c_str(), mode);
        return f;
    };
    kinds.push_back(
        {"rename", folder("rename", 0755) / "Readme.txt", root / "rename-state" / "backups", false, false});
    const fs::path linked = folder("hard-link", 0755) / "Readme.txt";
    put(linked, "");
    fs::create_hard_link(linked, root / "hard-link" / "other name.txt");
    kinds.push_back({"hard link", linked, root / "hard-link-state" / "backups", false, false});
    if (privileged) {
        const fs::path ro = root / "read-only" / "Readme.txt";
        folder("read-only", 0777);
        put(ro, "");
        ::chmod(ro.c_str(), 0666);
        ::chmod(ro.parent_path().c_str(), 0755);
        kinds.push_back({"read-only folder", ro, root / "read-only-state" / "backups", true, false});
        const fs::path sticky = folder("sticky", 01777) / "Readme.txt";
        put(sticky, "");
        if (::chown(sticky.c_str(), kOtherUser, kOtherUser) != 0) {
            std::perror("chown");
            return 2;
        }
        ::chmod(sticky.c_str(), 0666);
        kinds.push_back({"sticky folder", sticky, root / "sticky-state" / "backups", true, false});
        const fs::path ini = root / "settings" / "bunzora.ini";
        folder("settings", 0777);
        put(ini, "");
        ::chmod(ini.c_str(), 0666);
        ::chmod(ini.parent_path().c_str(), 0755);
        kinds.push_back(
            {"settings in a read-only folder", ini, root / "settings-state" / "backups", true, true});
    } else {
        std::printf("not root: the kinds saved by another user are left out\n");
    }

    bool ok = true;
    std::printf("%d kills of each kind, files of %zu MB, in %s\n", rounds, size >> 20, root.c_str());
    for (const Kind& k : kinds) {
        const Figures f = run(k, rounds, size, rng);
        std::printf(
            "%-31s one save %.3f s; target old %d, new %d, torn with a whole backup %d, torn without %d; "
            "backups whole %d, partial %d; temporaries left %d, after a clean save %d; failed saves %d; "
            "rounds without room for the old content %d\n",
            k.name, f.seconds, f.old, f.now, f.tornWithBackup, f.tornWithoutBackup, f.wholeBackups,
            f.partialBackups, f.temporaries, f.temporariesAfterCleanSave, f.failedSaves, f.noRoomForOld);
        // A save refused for want of room is right on a full folder; with room
        // for a few copies of the file, every save must succeed.
        ok = ok && f.tornWithoutBackup == 0 && f.partialBackups == 0 && f.temporariesAfterCleanSave == 0 &&
            (f.failedSaves == 0 || !roomy);
    }
    std::error_code ec;
    fs::remove_all(root, ec);
    std::printf(ok ? "PASS\n" : "FAIL\n");
    return ok ? 0 : 1;
}
