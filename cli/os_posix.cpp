// The POSIX half of os.h (os_win.cpp is the Windows half).
#include "cli/os.h"

#include "files/files.h"

#include <cerrno>
#include <cstring>

#include <csignal>

#if defined(__GLIBC__)
#include <malloc.h>
#endif
#include <sys/stat.h>
#include <unistd.h>

namespace cli::os {
namespace {

void writeAll(int fd, std::string_view bytes)
{
    if (!files::writeAll(fd, bytes))
        throw WriteError(std::strerror(errno));
}

}  // namespace

std::string executablePath()
{
    std::string path(4096, '\0');
    const ssize_t n = ::readlink("/proc/self/exe", path.data(), path.size());
    if (n <= 0 || static_cast<std::size_t>(n) >= path.size())
        return {};
    path.resize(static_cast<std::size_t>(n));
    return path;
}

void prepare()
{
    std::signal(SIGPIPE, SIG_IGN);
#if defined(__GLIBC__)
    // A command works on a few buffers the size of the text, one after the
    // other. Fresh memory is faulted in a page at a time, which for a text of
    // a megabyte costs more than the work on it; so large blocks come from
    // the heap, where a block freed is used again by the next one, instead
    // of mappings of their own.
    constexpr int kLarge = 256 << 20;
    mallopt(M_MMAP_THRESHOLD, kLarge);
    mallopt(M_TRIM_THRESHOLD, kLarge);
#endif
}

std::optional<std::uintmax_t> fileSize(const std::string& path)
{
    struct stat st { };
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return std::nullopt;
    return std::uintmax_t(st.st_size);
}

std::size_t readStandardInput(char* to, std::size_t n)
{
    for (;;) {
        const ssize_t got = ::read(STDIN_FILENO, to, n);
        if (got >= 0)
            return std::size_t(got);
        if (errno != EINTR)
            throw ReadError(std::strerror(errno));
    }
}

bool standardOutputIsTerminal()
{
    return ::isatty(STDOUT_FILENO) == 1;
}

void writeStandardOutput(std::string_view bytes)
{
    writeAll(STDOUT_FILENO, bytes);
}

void writeStandardError(std::string_view bytes)
{
    writeAll(STDERR_FILENO, bytes);
}

}  // namespace cli::os
