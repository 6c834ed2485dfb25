#include "safefile.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <random>
#include <sys/stat.h>
#include <unistd.h>

namespace safefile {
namespace {

[[noreturn]] void fail(Failure::Stage stage, int err)
{
    throw Failure(stage, err, std::strerror(err));
}

bool writeAll(int fd, std::string_view data)
{
    while (!data.empty()) {
        const ssize_t put = ::write(fd, data.data(), data.size());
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
    }
    return true;
}

// Creates a new temporary file beside the target; -1 with errno set when the
// folder takes no new file.
int createTemporary(const std::filesystem::path& dir, const std::string& base, std::string& temp)
{
    std::random_device rd;
    std::mt19937_64 rng((static_cast<std::uint64_t>(rd()) << 32) ^ rd() ^ static_cast<std::uint64_t>(::getpid()));
    for (int attempt = 0; attempt < 100; ++attempt) {
        char suffix[17];
        std::snprintf(suffix, sizeof suffix, "%016llx", static_cast<unsigned long long>(rng()));
        temp = (dir / ("." + base + "." + suffix + ".tmp")).string();
        // Mode 0666 lets the umask decide for a new file, as for any other.
        const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    errno = EEXIST;
    return -1;
}

void writeInPlace(const std::filesystem::path& target, std::string_view data)
{
    const int fd = ::open(target.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    if (fd < 0)
        fail(Failure::Stage::Create, errno);
    if (!writeAll(fd, data) || ::fsync(fd) != 0) {
        const int e = errno;
        ::close(fd);
        fail(Failure::Stage::Write, e);
    }
    if (::close(fd) != 0)
        fail(Failure::Stage::Write, errno);
}

}  // namespace

bool isReadOnly(const std::string& path, const struct stat& st)
{
    if (::geteuid() == 0)
        return (st.st_mode & 0222) == 0;
    return ::access(path.c_str(), W_OK) != 0 && errno == EACCES;
}

void replace(const std::string& path, std::string_view data, bool allowInPlace)
{
    // Through a symbolic link, the file it points to is replaced, not the link.
    std::filesystem::path target = path;
    std::error_code ec;
    if (std::filesystem::is_symlink(target, ec)) {
        std::filesystem::path resolved = std::filesystem::weakly_canonical(target, ec);
        if (ec)
            fail(Failure::Stage::Create, ec.value());
        target = resolved;
    }
    struct stat old {};
    const bool exists = ::stat(target.c_str(), &old) == 0;
    if (exists && S_ISDIR(old.st_mode))
        fail(Failure::Stage::Create, EISDIR);

    const std::filesystem::path dir = target.parent_path().empty() ? "." : target.parent_path();
    std::string temp;
    const int fd = createTemporary(dir, target.filename().string(), temp);
    if (fd < 0) {
        const int e = errno;
        if (allowInPlace && exists && S_ISREG(old.st_mode) && (e == EACCES || e == EPERM || e == EROFS)) {
            writeInPlace(target, data);
            return;
        }
        fail(Failure::Stage::Create, e);
    }

    auto abandon = [&](Failure::Stage stage, int err) {
        ::close(fd);
        ::unlink(temp.c_str());
        fail(stage, err);
    };
    if (exists) {
        if (::fchmod(fd, old.st_mode & 07777) != 0)
            abandon(Failure::Stage::Create, errno);
        // Only root can give the file back to its owner; for anyone else the
        // file is theirs already or keeps their ownership, as a rewrite would.
        if (::geteuid() == 0)
            (void)!::fchown(fd, old.st_uid, old.st_gid);
    }
    if (!writeAll(fd, data) || ::fsync(fd) != 0)
        abandon(Failure::Stage::Write, errno);
    if (::close(fd) != 0) {
        const int e = errno;
        ::unlink(temp.c_str());
        fail(Failure::Stage::Write, e);
    }
    if (::rename(temp.c_str(), target.c_str()) != 0) {
        const int e = errno;
        ::unlink(temp.c_str());
        fail(Failure::Stage::Create, e);
    }
    // Make the rename itself durable; the data is already in place, so a
    // failure here is not reported.
    const int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd >= 0) {
        (void)::fsync(dfd);
        ::close(dfd);
    }
}

}  // namespace safefile
