// The folder lock on POSIX systems: flock, tried again every 10 ms until the
// wait is over. The lock goes with the process: a program killed while it
// holds it lets it go.
//
// flock needs no more than a descriptor open for reading, so a folder that
// others can read could be locked by them, and every store of this user's
// settings would wait and fail. The lock is taken on the folder itself only
// when no one but its owner can open it; otherwise on the file
// ".bunzora.lock" in it, made for this user only (0600), which no one else
// can open. A lock file that is not this user's own is not used: the write
// then goes ahead unlocked, as in a folder that takes no file.
#include "lock.h"

#include <cerrno>
#include <filesystem>
#include <thread>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace profile {

FolderLock::FolderLock(const std::string& file, std::chrono::milliseconds wait)
{
    const std::filesystem::path parent = std::filesystem::path(file).parent_path();
    const std::filesystem::path dir = parent.empty() ? "." : parent;
    int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    struct stat st { };
    if (::fstat(fd, &st) != 0 || st.st_uid != ::geteuid() || (st.st_mode & 077) != 0) {
        ::close(fd);
        const std::filesystem::path lockFile = dir / ".bunzora.lock";
        fd = ::open(lockFile.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
        if (fd < 0)
            return;
        if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid() || (st.st_mode & 077) != 0) {
            ::close(fd);
            return;
        }
    }
    const auto deadline = std::chrono::steady_clock::now() + wait;
    while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        if (errno == EINTR)
            continue;
        const bool held = errno == EWOULDBLOCK;
        if (!held || std::chrono::steady_clock::now() >= deadline) {
            busy_ = held;
            ::close(fd);
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    handle_ = fd;
}

FolderLock::~FolderLock()
{
    if (handle_ >= 0)
        ::close(static_cast<int>(handle_));  // lets the lock go
}

}  // namespace profile
