// The file layer on POSIX systems (files_win.cpp is the Windows half).
#include "files/files.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace files {
namespace {

// Piece by piece, as files.h says.
constexpr std::size_t kPiece = 1 << 16;

[[noreturn]] void refuse(Reason reason, int error)
{
    throw Failure(reason, error, reason == Reason::System ? std::strerror(error) : std::string());
}

}  // namespace

Stamp stampOf(const struct stat& st)
{
    return {st.st_dev, st.st_ino, st.st_size, st.st_mtim, st.st_ctim};
}

InputFile::InputFile(const std::string& path)
{
    struct stat st { };
    if (::stat(path.c_str(), &st) != 0) {
        // A name that leads nowhere; anything else (a link that loops, a
        // folder that cannot be searched, a name too long) is the system's
        // own reason.
        const int e = errno;
        if (e == ENOENT || e == ENOTDIR || path.empty())
            refuse(Reason::Missing, path.empty() ? ENOENT : e);
        refuse(Reason::System, e);
    }
    if (S_ISDIR(st.st_mode))
        refuse(Reason::Folder, EISDIR);
    if (!S_ISREG(st.st_mode))
        refuse(Reason::NotRegular, EINVAL);

    // Without blocking: a pipe put in the file's place meanwhile must not
    // hold the program up (it is refused below).
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0)
        refuse(Reason::System, errno);
    if (::fstat(fd, &st) != 0) {
        const int e = errno;
        ::close(fd);
        refuse(Reason::System, e);
    }
    // Another file may have taken the name between the look and the open.
    if (!S_ISREG(st.st_mode)) {
        ::close(fd);
        if (S_ISDIR(st.st_mode))
            refuse(Reason::Folder, EISDIR);
        refuse(Reason::NotRegular, EINVAL);
    }
    handle_ = fd;
    size_ = static_cast<std::uint64_t>(st.st_size);
    stamp_ = stampOf(st);
}

InputFile::~InputFile()
{
    if (owned_)
        ::close(static_cast<int>(handle_));
}

std::size_t InputFile::read(char* to, std::size_t n)
{
    for (;;) {
        const ssize_t got = ::read(static_cast<int>(handle_), to, n);
        if (got >= 0)
            return static_cast<std::size_t>(got);
        if (errno != EINTR)
            refuse(Reason::System, errno);
    }
}

bool writeAll(int fd, std::string_view data, std::int64_t offset, bool (*step)())
{
    while (!data.empty()) {
        if (step && !step())
            return false;
        const std::size_t piece = std::min(data.size(), kPiece);
        const ssize_t put = offset < 0 ? ::write(fd, data.data(), piece)
                                       : ::pwrite(fd, data.data(), piece, static_cast<off_t>(offset));
        if (put < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        if (put == 0) {
            errno = ENOSPC;
            return false;
        }
        data.remove_prefix(static_cast<std::size_t>(put));
        if (offset >= 0)
            offset += put;
    }
    return true;
}

}  // namespace files
