// The folder lock on POSIX systems: flock, tried again every 10 ms until the
// wait is over. The lock goes with the process: a program killed while it
// holds it lets it go.
//
// What is locked: the folder itself when only its owner, this user, can open
// it. Anyone who can open a folder can flock it, so for a folder others can
// read (a portable copy in a shared place) the lock is a file of this user's
// own instead, named after the folder (its device and inode) in a folder only
// this user can write: $XDG_RUNTIME_DIR, else ${XDG_CACHE_HOME:-~/.cache}/bunzora.
// No other user can then hold the lock and keep the settings from being
// stored; two users storing into the same shared file at the same moment are
// not made to take turns (each store still replaces the whole file). Without
// such a folder, nothing is locked (FolderLock::unguarded): the folder itself
// is never the fallback, since another user could hold it.
#include "files/folders.h"
#include "settings/location.h"
#include "settings/lock.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace settings {
namespace {

// A folder of this user's own for the lock files of folders others can read;
// empty when there is none.
std::string userLockFolder()
{
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR");
        runtime && *runtime == '/' && files::isPrivateFolder(runtime))
        return runtime;
    std::string cache;
    if (const char* xdg = std::getenv("XDG_CACHE_HOME"); xdg && *xdg == '/')
        cache = xdg;
    else if (const char* home = std::getenv("HOME"); home && *home == '/')
        cache = std::string(home) + "/.cache";
    else
        return {};
    const std::string folder = cache + "/bunzora";
    return files::makeFolders(folder) ? folder : std::string();
}

// What to lock for the folder: the folder, or this user's lock file for it.
// -1 when neither opens; -1 with unguarded set when the folder is one others
// can open and this user has no folder of their own for its lock file.
int openLockFor(const std::string& dir, bool& unguarded)
{
    struct stat st { };
    if (::stat(dir.c_str(), &st) != 0)
        return -1;
    const bool othersCanOpen =
        st.st_uid != ::geteuid() || (st.st_mode & (S_IRGRP | S_IXGRP | S_IROTH | S_IXOTH));
    if (!othersCanOpen)
        return ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (const std::string folder = userLockFolder(); !folder.empty()) {
        char name[96];
        std::snprintf(name, sizeof name, "/settings-%llx-%llx.lock",
                      static_cast<unsigned long long>(st.st_dev), static_cast<unsigned long long>(st.st_ino));
        const int fd =
            ::open((folder + name).c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY, 0600);
        if (fd >= 0)
            return fd;
    }
    unguarded = true;
    return -1;
}

}  // namespace

FolderLock::FolderLock(const std::string& file, std::chrono::milliseconds wait)
{
    const std::filesystem::path parent = std::filesystem::path(file).parent_path();
    const int fd = openLockFor(parent.empty() ? std::string(".") : parent.string(), unguarded_);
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

}  // namespace settings
