// The drafts' calls to the system on POSIX systems (draft_win.cpp is the
// Windows half).
#include "drafts/draft_os.h"

#include <cerrno>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace drafts::os {

std::string join(const std::string& folder, std::string_view name)
{
    return folder + "/" + std::string(name);
}

std::vector<FileInFolder> filesIn(const std::string& folder)
{
    std::vector<FileInFolder> files;
    DIR* dir = ::opendir(folder.c_str());
    if (!dir)
        return files;
    while (const dirent* e = ::readdir(dir)) {
        const std::string name = e->d_name;
        struct stat st { };
        if (::fstatat(::dirfd(dir), e->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode))
            continue;
        files.push_back({name, std::int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec});
    }
    ::closedir(dir);
    return files;
}

bool exists(const std::string& path)
{
    struct stat st { };
    return ::lstat(path.c_str(), &st) == 0 || errno != ENOENT;
}

void removeFile(const std::string& path)
{
    ::unlink(path.c_str());
}

void removeUnlessHeld(const std::string& path)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0)
        return;
    struct stat st { };
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0)
        ::unlink(path.c_str());
    ::close(fd);
}

std::intptr_t holdLock(const std::string& path)
{
    // A lock file removed between the open and the lock (its session ended,
    // or a pruning took it for a stale one) locks nothing anyone else sees:
    // the lock holds only while the name still leads to the file locked.
    for (int attempt = 0; attempt < 10; ++attempt) {
        const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0600);
        if (fd < 0)
            return -1;
        struct stat st {
        }, named{};
        if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid() ||
            ::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            ::close(fd);
            return -1;
        }
        if (::lstat(path.c_str(), &named) == 0 && named.st_dev == st.st_dev && named.st_ino == st.st_ino)
            return fd;
        ::close(fd);
    }
    return -1;
}

void releaseLock(std::intptr_t lock)
{
    if (lock >= 0)
        ::close(static_cast<int>(lock));
}

bool lockHeld(const std::string& path)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0)
        return false;
    const bool held = ::flock(fd, LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    ::close(fd);
    return held;
}

std::int64_t processId()
{
    return ::getpid();
}

std::tm utcTime(std::int64_t seconds)
{
    const std::time_t t = static_cast<std::time_t>(seconds);
    std::tm utc{};
    ::gmtime_r(&t, &utc);
    return utc;
}

}  // namespace drafts::os
