// Saves on file systems in user space (FUSE), whose faults the kernel's own
// file systems do not show: bindfs passes a folder through without unnamed
// temporary files (O_TMPFILE), as NFS, CIFS and most FUSE file systems do,
// so a save's new content shows under a temporary name while it is written;
// fusefat is FAT, which keeps no rights and refuses a truncation even to the
// length a file already has. The file systems are mounted as root; without
// the tools or the right to mount, the test is skipped (exit 77).
#include "files/safefile.h"

#include <gtest/gtest.h>

#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <mutex>
#include <poll.h>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace {

std::string contentOf(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void put(const fs::path& p, const std::string& bytes)
{
    std::ofstream(p, std::ios::binary | std::ios::trunc) << bytes;
}

std::vector<std::string> listing(const fs::path& dir)
{
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir))
        names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

bool run(const std::string& command)
{
    return std::system((command + " >/dev/null 2>&1").c_str()) == 0;
}

// A file system mounted at point for as long as this lives.
class Mount {
public:
    Mount(const std::string& command, fs::path point) : point_(std::move(point))
    {
        struct stat parent {
        }, mounted{};
        mounted_ = run(command) && ::stat(point_.parent_path().c_str(), &parent) == 0 &&
            ::stat(point_.c_str(), &mounted) == 0 && parent.st_dev != mounted.st_dev;
    }
    ~Mount()
    {
        if (mounted_)
            run("fusermount -u -z '" + point_.string() + "'");
    }
    bool mounted() const { return mounted_; }

private:
    fs::path point_;
    bool mounted_ = false;
};

class TempFolder {
public:
    TempFolder()
    {
        std::string tmpl = (fs::temp_directory_path() / "fuse_save_test.XXXXXX").string();
        path = ::mkdtemp(tmpl.data());
    }
    ~TempFolder()
    {
        std::error_code ec;
        fs::remove_all(path, ec);
    }
    fs::path path;
};

// What a watcher saw of a save's temporary files: their permission bits and
// size at each moment it looked.
struct Sight {
    mode_t mode;
    off_t size;
};

// Looks at every temporary file of a save in folder as soon as the system
// tells of its creation or of a change to it, until stopped.
class Watcher {
public:
    explicit Watcher(const fs::path& folder) : folder_(folder)
    {
        fd_ = ::inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
        ::inotify_add_watch(fd_, folder.c_str(), IN_CREATE | IN_MODIFY | IN_ATTRIB | IN_CLOSE_WRITE);
        thread_ = std::thread([this] { watch(); });
    }
    ~Watcher() { stop(); }
    std::vector<Sight> stop()
    {
        if (thread_.joinable()) {
            stopping_ = true;
            thread_.join();
            ::close(fd_);
        }
        return sights_;
    }

private:
    void watch()
    {
        alignas(inotify_event) char buffer[16384];
        while (!stopping_) {
            pollfd p{fd_, POLLIN, 0};
            if (::poll(&p, 1, 20) <= 0)
                continue;
            const ssize_t n = ::read(fd_, buffer, sizeof buffer);
            for (ssize_t at = 0; at < n;) {
                const auto* e = reinterpret_cast<const inotify_event*>(buffer + at);
                at += static_cast<ssize_t>(sizeof(inotify_event) + e->len);
                const std::string name = e->len ? e->name : "";
                struct stat st { };
                if (name.starts_with(".") && name.ends_with(".tmp") &&
                    ::stat((folder_ / name).c_str(), &st) == 0)
                    sights_.push_back({static_cast<mode_t>(st.st_mode & 07777), st.st_size});
            }
        }
    }

    fs::path folder_;
    int fd_ = -1;
    std::atomic<bool> stopping_{false};
    std::vector<Sight> sights_;
    std::thread thread_;
};

// ---------------------------------------------------------------------------

// A save's temporary file, visible under its name on a file system without
// unnamed files, is for this user only until its content is whole: only then
// does it get the rights the file is to have. The file's content never
// shows to anyone the file itself would not show it to.
TEST(FuseSave, ANamedTemporaryFileIsPrivateUntilItsContentIsWhole)
{
    TempFolder tmp;
    const fs::path source = tmp.path / "source", point = tmp.path / "mounted";
    fs::create_directory(source);
    fs::create_directory(point);
    const Mount mount("bindfs '" + source.string() + "' '" + point.string() + "'", point);
    ASSERT_TRUE(mount.mounted());
    ::umask(022);
    // Large enough to be written in many pieces, each a change the watcher sees.
    const std::string content(2 << 20, 'x');

    const struct {
        const char* name;
        int before;    // the file's mode before the save; -1: no file
        mode_t after;  // the file's mode after it
    } cases[] = {
        {"a private file", 0600, 0600},
        {"a file everyone reads", 0644, 0644},
        {"a new file", -1, 0644},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path file = point / "Readme.txt";
        std::vector<Sight> sights;
        for (int save = 0; save < 4; ++save) {
            // Through the mount, whose caches would not see a change made
            // beside it.
            std::error_code ec;
            fs::remove(file, ec);
            if (c.before >= 0) {
                put(file, "old");
                ::chmod(file.c_str(), static_cast<mode_t>(c.before));
            }
            Watcher watcher(source);
            files::safe::replace(file.string(), content);
            const std::vector<Sight> seen = watcher.stop();
            sights.insert(sights.end(), seen.begin(), seen.end());
            EXPECT_EQ(contentOf(file), content);
            struct stat st { };
            ASSERT_EQ(::stat(file.c_str(), &st), 0);
            EXPECT_EQ(st.st_mode & 07777, c.after);
        }
        ASSERT_FALSE(sights.empty()) << "no temporary file under a name: the file system made unnamed ones";
        for (const Sight& s : sights)
            EXPECT_TRUE((s.mode & 077) == 0 || (s.mode == c.after && s.size == off_t(content.size())))
                << "mode " << std::oct << s.mode << std::dec << " with " << s.size << " bytes written";
        EXPECT_EQ(listing(source), std::vector<std::string>{"Readme.txt"});
    }
}

// FAT keeps no rights, so a save over a file writes it in place after a
// backup; its refusal to truncate a file to the length it has must not fail
// the save. Every length, longer, shorter and the same, saves, and no backup
// or temporary file is left beside the file or in the backup folder.
TEST(FuseSave, SavesOnFatWhateverTheLength)
{
    TempFolder tmp;
    const fs::path image = tmp.path / "fat.img", point = tmp.path / "fat", backups = tmp.path / "backups";
    fs::create_directory(point);
    ASSERT_TRUE(run("truncate -s 8M '" + image.string() + "' && mkfs.vfat '" + image.string() + "'"));
    const Mount mount("fusefat -o rw+ '" + image.string() + "' '" + point.string() + "'", point);
    ASSERT_TRUE(mount.mounted());

    const fs::path file = point / "README.TXT";
    files::safe::Options options;
    options.backupFolder = backups.string();
    for (const std::string& content :
         {std::string("first"), std::string("same!"), std::string("a longer text\r\n"), std::string("short"),
          std::string("equal"), std::string()}) {
        std::vector<std::string> leftovers;
        options.leftovers = &leftovers;
        try {
            files::safe::replace(file.string(), content, options);
        } catch (const files::safe::Failure& f) {
            ADD_FAILURE() << "saving \"" << content << "\": " << f.what();
        }
        EXPECT_EQ(contentOf(file), content);
        EXPECT_EQ(listing(point), std::vector<std::string>{"README.TXT"});
        EXPECT_TRUE(leftovers.empty());
        EXPECT_FALSE(fs::exists(backups) && !fs::is_empty(backups));
    }
}

}  // namespace

int main(int argc, char** argv)
{
    // Mounting needs root, the FUSE device and the tools; a bindfs mount is
    // tried once to find out whether this machine lets the test mount.
    const char* missing = nullptr;
    if (::geteuid() != 0)
        missing = "not root";
    else if (::access("/dev/fuse", R_OK | W_OK) != 0)
        missing = "no /dev/fuse";
    else if (!run("command -v bindfs && command -v fusefat && command -v mkfs.vfat && command -v fusermount"))
        missing = "bindfs, fusefat, mkfs.vfat or fusermount is not installed";
    if (!missing) {
        TempFolder tmp;
        fs::create_directory(tmp.path / "a");
        fs::create_directory(tmp.path / "b");
        const Mount probe("bindfs '" + (tmp.path / "a").string() + "' '" + (tmp.path / "b").string() + "'",
                          tmp.path / "b");
        if (!probe.mounted())
            missing = "this machine does not let a FUSE file system mount";
    }
    if (missing) {
        std::cout << "fuse_save_test: skipped: " << missing << "\n";
        return 77;
    }
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
