// The folder lock on POSIX systems: flock on the open folder, tried again
// every 10 ms until the wait is over. The lock goes with the process: a
// program killed while it holds it lets it go.
#include "lock.h"

#include <cerrno>
#include <filesystem>
#include <thread>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace profile {

FolderLock::FolderLock(const std::string& file, std::chrono::milliseconds wait)
{
    const std::filesystem::path parent = std::filesystem::path(file).parent_path();
    const std::filesystem::path dir = parent.empty() ? "." : parent;
    const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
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
