#include "safefile.h"

#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <random>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace safefile {
namespace {

namespace fs = std::filesystem;

constexpr const char* kAclXattr = "system.posix_acl_access";
// A temporary file is ".<name>.<16 hex digits>.tmp", a backup
// "<name>.<16 hex digits>.bak": 22 and 21 bytes more than the name.
constexpr std::size_t kTemporaryExtra = 22;
constexpr std::size_t kHexDigits = 16;
// A temporary file older than this is a leftover of a save that was killed.
constexpr std::time_t kLeftoverAge = 60;

[[noreturn]] void fail(Failure::Stage stage, int err, std::string backup = {})
{
    throw Failure(stage, err, std::strerror(err), std::move(backup));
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

std::string randomHex()
{
    std::random_device rd;
    std::mt19937_64 rng((static_cast<std::uint64_t>(rd()) << 32) ^ rd() ^
                        static_cast<std::uint64_t>(::getpid()));
    char hex[kHexDigits + 1];
    std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(rng()));
    return hex;
}

// The target's name, cut so that the names made from it fit the folder's
// limit on a name's length; a cut never splits a UTF-8 character.
std::string cutName(const fs::path& dir, std::string name)
{
    long max = ::pathconf(dir.c_str(), _PC_NAME_MAX);
    if (max <= 0)
        max = 255;
    const std::size_t room = static_cast<std::size_t>(max) > kTemporaryExtra ? max - kTemporaryExtra : 1;
    if (name.size() > room) {
        std::size_t end = room;
        while (end > 0 && (static_cast<unsigned char>(name[end]) & 0xC0) == 0x80)
            --end;
        name.resize(end == 0 ? room : end);
    }
    return name;
}

std::string temporaryName(const std::string& cut)
{
    return "." + cut + "." + randomHex() + ".tmp";
}

bool isTemporaryName(const std::string& entry, const std::string& cut)
{
    const std::string prefix = "." + cut + ".";
    if (entry.size() != prefix.size() + kHexDigits + 4 || entry.compare(0, prefix.size(), prefix) != 0 ||
        entry.compare(entry.size() - 4, 4, ".tmp") != 0)
        return false;
    for (std::size_t i = prefix.size(); i < prefix.size() + kHexDigits; ++i)
        if (!std::isxdigit(static_cast<unsigned char>(entry[i])))
            return false;
    return true;
}

// Removes the temporary files of earlier saves of the same file that are
// more than a minute old: what a save killed before its rename left behind.
// A file of the same naming that is younger may belong to a save under way.
void removeLeftovers(const fs::path& dir, const std::string& cut)
{
    DIR* d = ::opendir(dir.c_str());
    if (!d)
        return;
    const std::time_t now = std::time(nullptr);
    while (const dirent* e = ::readdir(d)) {
        const std::string entry = e->d_name;
        if (!isTemporaryName(entry, cut))
            continue;
        struct stat st { };
        if (::fstatat(::dirfd(d), entry.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode) &&
            st.st_mtime < now - kLeftoverAge)
            (void)::unlinkat(::dirfd(d), entry.c_str(), 0);
    }
    ::closedir(d);
}

// The new content's file: unnamed (path empty) or a hidden temporary file.
struct Temporary {
    int fd = -1;
    std::string path;
};

// Creates the file for the new content in dir; fd -1 with errno set when the
// folder takes no new file.
Temporary createTemporary(const fs::path& dir, const std::string& cut, bool unnamed)
{
    Temporary t;
#ifdef O_TMPFILE
    if (unnamed) {
        // Mode 0666 lets the umask decide for a new file, as for any other.
        t.fd = ::open(dir.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
        // Without support in the kernel or the file system, a named file.
        if (t.fd >= 0 || (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL))
            return t;
    }
#else
    (void)unnamed;
#endif
    for (int attempt = 0; attempt < 100; ++attempt) {
        t.path = (dir / temporaryName(cut)).string();
        t.fd = ::open(t.path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (t.fd >= 0 || errno != EEXIST)
            return t;
    }
    errno = EEXIST;
    t.fd = -1;
    return t;
}

// Gives an unnamed file its temporary name; false with errno set when it
// cannot. Through /proc for any user; AT_EMPTY_PATH needs a privilege.
bool nameTemporary(Temporary& t, const fs::path& dir, const std::string& cut)
{
    char proc[64];
    std::snprintf(proc, sizeof proc, "/proc/self/fd/%d", t.fd);
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string name = (dir / temporaryName(cut)).string();
        int r = ::linkat(AT_FDCWD, proc, AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW);
#ifdef AT_EMPTY_PATH
        if (r != 0 && errno == ENOENT)
            r = ::linkat(t.fd, "", AT_FDCWD, name.c_str(), AT_EMPTY_PATH);
#endif
        if (r == 0) {
            t.path = name;
            return true;
        }
        if (errno != EEXIST)
            return false;
    }
    errno = EEXIST;
    return false;
}

enum class Carried { All, NotAll };

// Gives the new file what the old one is besides its content: owner, group,
// extended attributes, ACLs and permission bits. NotAll when this user may
// not give it all of them; throws for any other failure.
Carried carryOver(int fd, const fs::path& target, const struct stat& old)
{
    struct stat mine { };
    if (::fstat(fd, &mine) != 0)
        fail(Failure::Stage::Create, errno);
    if ((mine.st_uid != old.st_uid || mine.st_gid != old.st_gid) && ::fchown(fd, old.st_uid, old.st_gid) != 0)
        return Carried::NotAll;

    // Extended attributes, the ACL among them (an ACL is the attribute
    // system.posix_acl_access).
    bool hadAcl = false;
    ssize_t size = ::llistxattr(target.c_str(), nullptr, 0);
    if (size < 0 && errno != ENOTSUP && errno != ENOSYS)
        return Carried::NotAll;
    if (size > 0) {
        std::vector<char> names(static_cast<std::size_t>(size));
        size = ::llistxattr(target.c_str(), names.data(), names.size());
        if (size < 0)
            return Carried::NotAll;
        std::vector<char> value;
        for (const char* name = names.data(); name < names.data() + size; name += std::strlen(name) + 1) {
            hadAcl = hadAcl || std::strcmp(name, kAclXattr) == 0;
            const ssize_t n = ::lgetxattr(target.c_str(), name, nullptr, 0);
            if (n < 0)
                return Carried::NotAll;
            value.resize(static_cast<std::size_t>(n));
            const ssize_t got = ::lgetxattr(target.c_str(), name, value.data(), value.size());
            if (got < 0 || ::fsetxattr(fd, name, value.data(), static_cast<std::size_t>(got), 0) != 0)
                return Carried::NotAll;
        }
    }
    // A folder's default ACL gives a new file an ACL the old one did not have.
    if (!hadAcl)
        (void)::fremovexattr(fd, kAclXattr);
    if (::fchmod(fd, old.st_mode & 07777) != 0)
        fail(Failure::Stage::Create, errno);
    return Carried::All;
}

// Writes data over the file itself: from its start, then cut to length, so a
// shorter content never needs a new block of the disk.
Stamp writeInPlace(const fs::path& target, std::string_view data, const std::string& backup = {})
{
    const int fd = ::open(target.c_str(), O_WRONLY | O_CLOEXEC | O_NONBLOCK | O_NOFOLLOW);
    if (fd < 0) {
        const int e = errno;
        if (!backup.empty())
            ::unlink(backup.c_str());
        fail(Failure::Stage::Create, e);
    }
    struct stat st { };
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        if (!backup.empty())
            ::unlink(backup.c_str());
        throw Failure(Failure::Stage::Create, EINVAL, kNotRegular);
    }
    if (!writeAll(fd, data) || ::ftruncate(fd, static_cast<off_t>(data.size())) != 0 || ::fsync(fd) != 0 ||
        ::fstat(fd, &st) != 0) {
        const int e = errno;
        ::close(fd);
        fail(Failure::Stage::Write, e, backup);
    }
    ::close(fd);
    return stampOf(st);
}

// Copies the old content to a new file beside the target and returns its
// path. Nothing is left behind when it fails.
std::string makeBackup(const fs::path& target, const fs::path& dir, const std::string& cut, mode_t mode)
{
    const int in = ::open(target.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOFOLLOW);
    if (in < 0)
        fail(Failure::Stage::Create, errno);
    std::string path;
    int out = -1;
    for (int attempt = 0; attempt < 100 && out < 0; ++attempt) {
        path = (dir / (cut + "." + randomHex() + ".bak")).string();
        out = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode & 0666);
        if (out < 0 && errno != EEXIST)
            break;
    }
    if (out < 0) {
        const int e = errno;
        ::close(in);
        fail(Failure::Stage::Create, e);
    }
    std::vector<char> buffer(1 << 16);
    int e = 0;
    for (;;) {
        const ssize_t got = ::read(in, buffer.data(), buffer.size());
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            e = errno;
            break;
        }
        if (got == 0)
            break;
        if (!writeAll(out, std::string_view(buffer.data(), static_cast<std::size_t>(got)))) {
            e = errno;
            break;
        }
    }
    if (e == 0 && ::fsync(out) != 0)
        e = errno;
    ::close(in);
    if (::close(out) != 0 && e == 0)
        e = errno;
    if (e != 0) {
        ::unlink(path.c_str());
        fail(Failure::Stage::Create, e);
    }
    return path;
}

Stamp writeInPlaceWithBackup(const fs::path& target, const fs::path& dir, const std::string& cut,
                             const struct stat& old, std::string_view data)
{
    const std::string backup = makeBackup(target, dir, cut, old.st_mode);
    const Stamp stamp = writeInPlace(target, data, backup);
    ::unlink(backup.c_str());
    return stamp;
}

void syncFolder(const fs::path& dir)
{
    // Makes the rename itself durable; the data is already in place, so a
    // failure here is not reported.
    const int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd >= 0) {
        (void)::fsync(dfd);
        ::close(dfd);
    }
}

Stamp replaceByRename(const fs::path& target, const fs::path& dir, const std::string& cut, bool exists,
                      const struct stat& old, std::string_view data, bool allowInPlace, bool unnamed)
{
    Temporary t = createTemporary(dir, cut, unnamed);
    if (t.fd < 0) {
        const int e = errno;
        if (allowInPlace && exists && (e == EACCES || e == EPERM || e == EROFS))
            return writeInPlace(target, data);
        fail(Failure::Stage::Create, e);
    }
    auto drop = [&] {
        ::close(t.fd);
        if (!t.path.empty())
            ::unlink(t.path.c_str());
    };
    auto abandon = [&](Failure::Stage stage, int err) {
        drop();
        fail(stage, err);
    };
    if (exists) {
        Carried carried = Carried::NotAll;
        try {
            carried = carryOver(t.fd, target, old);
        } catch (const Failure&) {
            drop();
            throw;
        }
        if (carried == Carried::NotAll) {
            drop();
            return writeInPlaceWithBackup(target, dir, cut, old, data);
        }
    }
    if (!writeAll(t.fd, data) || ::fsync(t.fd) != 0)
        abandon(Failure::Stage::Write, errno);
    if (t.path.empty() && !nameTemporary(t, dir, cut)) {
        // No way to name it here (no /proc): the same save with a named file.
        drop();
        return replaceByRename(target, dir, cut, exists, old, data, allowInPlace, false);
    }
    if (::rename(t.path.c_str(), target.c_str()) != 0) {
        const int e = errno;
        drop();
        // A sticky folder lets only a file's owner replace it.
        if (exists && (e == EPERM || e == EACCES))
            return writeInPlaceWithBackup(target, dir, cut, old, data);
        fail(Failure::Stage::Create, e);
    }
    struct stat st { };
    const int statResult = ::fstat(t.fd, &st);
    ::close(t.fd);
    syncFolder(dir);
    return statResult == 0 ? stampOf(st) : Stamp{};
}

}  // namespace

Stamp stampOf(const struct stat& st)
{
    return {st.st_dev, st.st_ino, st.st_size, st.st_mtim, st.st_ctim};
}

bool isReadOnly(const std::string& path, const struct stat& st)
{
    if (::geteuid() == 0)
        return (st.st_mode & 0222) == 0;
    return ::access(path.c_str(), W_OK) != 0 && errno == EACCES;
}

std::string resolveTarget(const std::string& path)
{
    fs::path p = path;
    for (int hops = 0;; ++hops) {
        struct stat st { };
        if (::lstat(p.c_str(), &st) != 0 || !S_ISLNK(st.st_mode))
            return p.string();
        if (hops == 40)
            fail(Failure::Stage::Create, ELOOP);
        std::vector<char> buffer(static_cast<std::size_t>(st.st_size > 0 ? st.st_size : 255) + 1);
        ssize_t n;
        while ((n = ::readlink(p.c_str(), buffer.data(), buffer.size())) ==
               static_cast<ssize_t>(buffer.size()))
            buffer.resize(buffer.size() * 2);
        if (n < 0)
            fail(Failure::Stage::Create, errno);
        const fs::path link(std::string(buffer.data(), static_cast<std::size_t>(n)));
        p = link.is_absolute() ? link : p.parent_path() / link;
    }
}

Stamp replace(const std::string& path, std::string_view data, bool allowInPlace)
{
    // Through a symbolic link, the file it points to is replaced (or made),
    // not the link.
    const fs::path target = resolveTarget(path);
    struct stat old { };
    const bool exists = ::lstat(target.c_str(), &old) == 0;
    if (!exists && errno != ENOENT)
        fail(Failure::Stage::Create, errno);
    if (exists && S_ISDIR(old.st_mode))
        fail(Failure::Stage::Create, EISDIR);
    if (exists && !S_ISREG(old.st_mode))
        throw Failure(Failure::Stage::Create, EINVAL, kNotRegular);

    const fs::path dir = target.parent_path().empty() ? fs::path(".") : target.parent_path();
    const std::string cut = cutName(dir, target.filename().string());
    removeLeftovers(dir, cut);
    // A rename would leave the file's other names with the old content.
    if (exists && old.st_nlink > 1)
        return writeInPlaceWithBackup(target, dir, cut, old, data);
    return replaceByRename(target, dir, cut, exists, old, data, allowInPlace, true);
}

}  // namespace safefile
