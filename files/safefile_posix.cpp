// The safe whole-file replace on POSIX systems (safefile_win.cpp is the
// Windows half; safefile.h describes both).
#include "files/safefile.h"

#include "files/files.h"
#include "files/folders.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <random>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace files::safe {

namespace faults {
namespace {
std::atomic<long> failAt{-1};
std::atomic<long> steps{0};
std::atomic<int> failError{0};
std::atomic<bool> failOnward{false};
}  // namespace

void failStep(long n, int err, bool onward)
{
    failAt = n;
    failError = err;
    failOnward = onward;
    steps = 0;
}

long stepsTaken()
{
    return steps;
}
}  // namespace faults

namespace {

namespace fs = std::filesystem;

constexpr const char* kAclXattr = "system.posix_acl_access";
// A temporary file is ".<name>.<16 hex digits>.tmp", a backup
// "<name>.<16 hex digits>.bak": 22 and 21 bytes more than the name.
constexpr std::size_t kTemporaryExtra = 22;
constexpr std::size_t kHexDigits = 16;
// A backup's copy reads the old content in pieces of this size (writes go
// in pieces through files::writeAll).
constexpr std::size_t kPiece = 1 << 16;

// One step the system may refuse: false with errno set when a test made
// this one fail (faults::failStep).
bool step()
{
    const long s = faults::steps++;
    if (s == faults::failAt || (faults::failOnward && faults::failAt >= 0 && s > faults::failAt)) {
        errno = faults::failError;
        return false;
    }
    return true;
}

[[noreturn]] void fail(Failure::Stage stage, int err, std::string backup = {})
{
    throw Failure(stage, files::Reason::System, err, std::strerror(err), std::move(backup));
}

[[noreturn]] void failNotRegular()
{
    throw Failure(Failure::Stage::Create, files::Reason::NotRegular, EINVAL, {});
}

// Writes data at offset (or at the file's position when offset is -1).
bool writeAll(int fd, std::string_view data, off_t offset = -1)
{
    return files::writeAll(fd, data, offset, step);
}

bool flush(int fd)
{
    return step() && ::fsync(fd) == 0;
}

std::string randomHex()
{
    // Seeded again in a child process, which would otherwise draw the
    // parent's names.
    thread_local pid_t seededIn = -1;
    thread_local std::mt19937_64 rng;
    if (seededIn != ::getpid()) {
        std::random_device rd;
        rng.seed((static_cast<std::uint64_t>(rd()) << 32) ^ rd() ^ static_cast<std::uint64_t>(::getpid()));
        seededIn = ::getpid();
    }
    char hex[kHexDigits + 1];
    std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(rng()));
    return hex;
}

// The target's name, cut so that the names made from it (with extra bytes
// more) fit the folder's limit on a name's length; a cut never splits a
// UTF-8 character.
std::string cutName(const fs::path& dir, std::string name, std::size_t extra = 0)
{
    long max = ::pathconf(dir.c_str(), _PC_NAME_MAX);
    if (max <= 0)
        max = 255;
    extra += kTemporaryExtra;
    const std::size_t room = static_cast<std::size_t>(max) > extra ? max - extra : 1;
    if (name.size() > room) {
        std::size_t end = room;
        while (end > 0 && (static_cast<unsigned char>(name[end]) & 0xC0) == 0x80)
            --end;
        name.resize(end == 0 ? room : end);
    }
    return name;
}

// The name a file's backups go under in the fallback folder, where the
// backups of every file the program saves meet: the file's name (cut) and a
// digest of its full path, so that the copies of one "Readme.txt" are never
// taken for those of another folder's "Readme.txt".
std::string keyInFallback(const fs::path& folder, const fs::path& target)
{
    std::error_code ec;
    fs::path full = fs::absolute(target, ec);
    if (ec)
        full = target;
    std::uint64_t h = 14695981039346656037ULL;
    for (const char c : full.lexically_normal().string()) {
        h ^= static_cast<unsigned char>(c);
        h *= 1099511628211ULL;
    }
    char hex[kHexDigits + 1];
    std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(h));
    return cutName(folder, target.filename().string(), kHexDigits + 1) + "." + hex;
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

// The backups of the file (cut) in folder that earlier saves left: this
// user's own regular files named "<cut>.<16 hex digits>.bak".
std::vector<std::string> backupsIn(const fs::path& folder, const std::string& cut)
{
    std::vector<std::string> found;
    DIR* d = ::opendir(folder.c_str());
    if (!d)
        return found;
    const std::string prefix = cut + ".";
    while (const dirent* e = ::readdir(d)) {
        const std::string entry = e->d_name;
        if (entry.size() != prefix.size() + kHexDigits + 4 || entry.compare(0, prefix.size(), prefix) != 0 ||
            entry.compare(entry.size() - 4, 4, ".bak") != 0)
            continue;
        bool hex = true;
        for (std::size_t i = prefix.size(); i < prefix.size() + kHexDigits; ++i)
            hex = hex && std::isxdigit(static_cast<unsigned char>(entry[i]));
        struct stat st { };
        if (hex && ::fstatat(::dirfd(d), entry.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 &&
            S_ISREG(st.st_mode) && st.st_uid == ::geteuid())
            found.push_back((folder / entry).string());
    }
    ::closedir(d);
    return found;
}

// Removes the temporary files of earlier saves of the same file that no
// save holds locked any more: what a save killed before its rename left
// behind. A save under way holds its temporary file locked.
void removeLeftovers(const fs::path& dir, const std::string& cut)
{
    DIR* d = ::opendir(dir.c_str());
    if (!d)
        return;
    while (const dirent* e = ::readdir(d)) {
        const std::string entry = e->d_name;
        if (!isTemporaryName(entry, cut))
            continue;
        const int fd = ::openat(::dirfd(d), entry.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
        if (fd < 0)
            continue;
        struct stat st { };
        if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0)
            (void)::unlinkat(::dirfd(d), entry.c_str(), 0);
        ::close(fd);
    }
    ::closedir(d);
}

// A file being written for a save: unnamed (path empty) or under a
// temporary name, locked for as long as it is open. Removes its name, if it
// has one, unless released.
class Temporary {
public:
    Temporary() = default;
    Temporary(const Temporary&) = delete;
    Temporary& operator=(const Temporary&) = delete;
    ~Temporary() { drop(); }

    // Creates it in dir, for this user only (0600): whoever else may read
    // the file it will become is given the right only once its content is
    // written and on disk. False with errno set when the folder takes no new
    // file.
    bool create(const fs::path& dir, const std::string& cut, bool unnamed)
    {
        constexpr mode_t mode = 0600;
#ifdef O_TMPFILE
        if (unnamed) {
            if (!step())
                return false;
            fd = ::open(dir.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, mode);
            if (fd >= 0) {
                (void)::flock(fd, LOCK_EX);
                return true;
            }
            // Without support in the kernel or the file system, a named file.
            if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL)
                return false;
        }
#else
        (void)unnamed;
#endif
        for (int attempt = 0; attempt < 100; ++attempt) {
            if (!step())
                return false;
            const std::string name = (dir / temporaryName(cut)).string();
            fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
            if (fd < 0) {
                if (errno == EEXIST)
                    continue;
                return false;
            }
            // A later save's cleaning may have taken the new file for a
            // leftover between the open and the lock: then it has no name
            // any more, and another one is made.
            struct stat st { };
            if (::flock(fd, LOCK_EX) == 0 && ::fstat(fd, &st) == 0 && st.st_nlink > 0) {
                path = name;
                return true;
            }
            ::close(fd);
            fd = -1;
        }
        errno = EEXIST;
        return false;
    }

    // Gives an unnamed file a temporary name; false with errno set when it
    // cannot. Through /proc for any user; AT_EMPTY_PATH needs a privilege.
    bool name(const fs::path& dir, const std::string& cut)
    {
        char proc[64];
        std::snprintf(proc, sizeof proc, "/proc/self/fd/%d", fd);
        for (int attempt = 0; attempt < 100; ++attempt) {
            if (!step())
                return false;
            const std::string name = (dir / temporaryName(cut)).string();
            int r = ::linkat(AT_FDCWD, proc, AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW);
#ifdef AT_EMPTY_PATH
            if (r != 0 && errno == ENOENT)
                r = ::linkat(fd, "", AT_FDCWD, name.c_str(), AT_EMPTY_PATH);
#endif
            if (r == 0) {
                path = name;
                return true;
            }
            if (errno != EEXIST)
                return false;
        }
        errno = EEXIST;
        return false;
    }

    // Renames it to final; false with errno set when the rename fails.
    bool rename(const std::string& final)
    {
        if (!step() || ::rename(path.c_str(), final.c_str()) != 0)
            return false;
        path.clear();
        return true;
    }

    // Renames it to final, which must not exist; false with errno set
    // (EEXIST when it does).
    bool renameNew(const std::string& final)
    {
        if (!step())
            return false;
        int r = ::renameat2(AT_FDCWD, path.c_str(), AT_FDCWD, final.c_str(), RENAME_NOREPLACE);
        if (r != 0 && (errno == EINVAL || errno == ENOSYS)) {
            // A file system that cannot rename without replacing: a look
            // first, where nothing else makes backups under this name.
            struct stat st { };
            if (::lstat(final.c_str(), &st) == 0) {
                errno = EEXIST;
                return false;
            }
            r = ::rename(path.c_str(), final.c_str());
        }
        if (r != 0)
            return false;
        path.clear();
        return true;
    }

    void drop()
    {
        if (fd >= 0) {
            const int e = errno;
            if (!path.empty())
                ::unlink(path.c_str());
            ::close(fd);
            errno = e;
        }
        fd = -1;
        path.clear();
    }

    int fd = -1;
    std::string path;
};

// The umask, read without changing it where the system tells it
// (/proc/self/status); else set and put back at once.
mode_t currentUmask()
{
    if (std::FILE* f = std::fopen("/proc/self/status", "re")) {
        char line[256];
        unsigned mask = 0;
        bool found = false;
        while (!found && std::fgets(line, sizeof line, f))
            found = std::sscanf(line, "Umask: %o", &mask) == 1;
        std::fclose(f);
        if (found)
            return static_cast<mode_t>(mask & 0777);
    }
    const mode_t mask = ::umask(022);
    ::umask(mask);
    return mask;
}

// The permission bits a file made with mode 0666 in dir would have had: the
// folder's default ACL decides where it has one (the umask does not count
// then), else the umask. A new file is made 0600 and given these once its
// content is on disk.
mode_t newFileMode(const fs::path& dir)
{
    constexpr std::size_t kHeader = 4, kEntry = 8;
    unsigned char acl[4096];
    const ssize_t n = ::getxattr(dir.c_str(), "system.posix_acl_default", acl, sizeof acl);
    if (n < static_cast<ssize_t>(kHeader + kEntry) || (n - kHeader) % kEntry != 0)
        return 0666 & ~currentUmask();
    // Entries of tag (16 bits), permissions (16 bits), id (32 bits), little
    // endian: the owner's, the group class's (the mask, or the owning group
    // without one) and others' permissions make the mode.
    int owner = -1, group = -1, mask = -1, other = -1;
    for (std::size_t at = kHeader; at + kEntry <= static_cast<std::size_t>(n); at += kEntry) {
        const unsigned tag = acl[at] | (acl[at + 1] << 8);
        const int perm = (acl[at + 2] | (acl[at + 3] << 8)) & 7;
        if (tag == 0x01)
            owner = perm;
        else if (tag == 0x04)
            group = perm;
        else if (tag == 0x10)
            mask = perm;
        else if (tag == 0x20)
            other = perm;
    }
    if (owner < 0 || group < 0 || other < 0)
        return 0666 & ~currentUmask();
    const int groupClass = mask >= 0 ? mask : group;
    return static_cast<mode_t>(((owner & 6) << 6) | ((groupClass & 6) << 3) | (other & 6));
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
    if ((mine.st_uid != old.st_uid || mine.st_gid != old.st_gid) &&
        (!step() || ::fchown(fd, old.st_uid, old.st_gid) != 0))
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
            if (got < 0 || !step() ||
                ::fsetxattr(fd, name, value.data(), static_cast<std::size_t>(got), 0) != 0)
                return Carried::NotAll;
        }
    }
    // A folder's default ACL gives a new file an ACL the old one did not have.
    if (!hadAcl)
        (void)::fremovexattr(fd, kAclXattr);
    // Without the old permission bits the new file would have others' (a
    // pre-made file, the umask's): not carried over. A file system that
    // keeps no rights of its own (FAT) gives the new file the old one's bits
    // already, and refuses to change them.
    if ((mine.st_mode & 07777) != (old.st_mode & 07777) &&
        (!step() || ::fchmod(fd, old.st_mode & 07777) != 0))
        return Carried::NotAll;
    return Carried::All;
}

void syncFolder(const fs::path& dir)
{
    // Makes a rename or a removal durable; the data is already on disk, so a
    // failure here is not reported.
    const int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd >= 0) {
        (void)::fsync(dfd);
        ::close(dfd);
    }
}

// Copies the target's content (which opens as source) into a new backup in
// folder, "<cut>.<16 hex digits>.bak": written under a temporary name,
// flushed, then renamed. Returns its path, or empty with errno set when it
// cannot be made; nothing is left behind then.
std::string copyInto(int source, const fs::path& folder, const std::string& cut)
{
    removeLeftovers(folder, cut);
    // The copy may sit in another folder than the file, where others can read
    // it: it is for this user only (0600), whatever the file's own rights.
    Temporary t;
    if (!t.create(folder, cut, false))
        return {};
    if (::lseek(source, 0, SEEK_SET) != 0)
        return {};
    std::vector<char> buffer(kPiece);
    for (;;) {
        if (!step())
            return {};
        const ssize_t got = ::read(source, buffer.data(), buffer.size());
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return {};
        if (got == 0)
            break;
        if (!writeAll(t.fd, std::string_view(buffer.data(), static_cast<std::size_t>(got))))
            return {};
    }
    if (!flush(t.fd))
        return {};
    // Under a random name that no backup already there has: another copy
    // of the same file may hold the only copy of what it once was.
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string final = (folder / (cut + "." + randomHex() + ".bak")).string();
        if (t.renameNew(final)) {
            t.drop();
            syncFolder(folder);
            return final;
        }
        if (errno != EEXIST)
            return {};
    }
    return {};
}

// The backup of the target (open as source): beside it, or in the fallback
// folder under the target's key there. Throws a Create failure (the target
// untouched) when neither can be made.
std::string makeBackup(int source, const fs::path& dir, const std::string& cut, const std::string& key,
                       const Options& options)
{
    std::string backup = copyInto(source, dir, cut);
    if (!backup.empty())
        return backup;
    int e = errno;
    if (!options.backupFolder.empty()) {
        if (files::makeFolders(options.backupFolder)) {
            backup = copyInto(source, options.backupFolder, key);
            if (!backup.empty())
                return backup;
        } else if (errno == EPERM) {
            throw Failure(Failure::Stage::Create, files::Reason::NoBackup, EPERM,
                          files::notPrivateReason(options.backupFolder));
        }
        e = errno;
    }
    throw Failure(Failure::Stage::Create, files::Reason::NoBackup, e, std::strerror(e));
}

// Gives the file open as fd the length size. A file that has it already is
// left alone: some file systems (FAT through FUSE) refuse a truncation even
// to the length a file has. False with errno set when it cannot be done.
bool setLength(int fd, off_t size)
{
    struct stat st { };
    if (::fstat(fd, &st) == 0 && st.st_size == size)
        return true;
    return ::ftruncate(fd, size) == 0;
}

void removeBackup(const std::string& backup)
{
    ::unlink(backup.c_str());
    syncFolder(fs::path(backup).parent_path());
}

// Makes room for size bytes in the file (now oldSize bytes long) before any
// of its bytes change. Where the file system cannot reserve space, the part
// of the new content beyond the old end is written first, which changes
// nothing of the old content either. False with errno set when there is no
// room; the file is cut back to its old length then.
bool reserve(int fd, off_t oldSize, std::string_view data)
{
    const off_t size = static_cast<off_t>(data.size());
    if (size <= oldSize)
        return true;
    if (!step())
        return false;
    int r = ::posix_fallocate(fd, oldSize, size - oldSize);
    if (r == 0)
        return true;
    if (r == EOPNOTSUPP || r == ENOSYS || r == EINVAL) {
        if (writeAll(fd, data.substr(static_cast<std::size_t>(oldSize)), oldSize))
            return true;
        r = errno;
    }
    // Back to the old length; should even that fail, the old bytes are
    // still all there.
    (void)setLength(fd, oldSize);
    errno = r;
    return false;
}

// Writes the backup's content over the file open as fd and cuts it to
// oldSize: the file as it was before a write in place that failed. False
// when that cannot be done (the file keeps what could be written).
bool restore(int fd, const std::string& backup, off_t oldSize)
{
    const int source = ::open(backup.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (source < 0)
        return false;
    std::vector<char> buffer(kPiece);
    off_t at = 0;
    bool ok = true;
    for (;;) {
        if (!step()) {
            ok = false;
            break;
        }
        const ssize_t got = ::read(source, buffer.data(), buffer.size());
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0) {
            ok = got == 0;
            break;
        }
        if (!writeAll(fd, std::string_view(buffer.data(), static_cast<std::size_t>(got)), at)) {
            ok = false;
            break;
        }
        at += got;
    }
    ::close(source);
    // Back to the old length even when the content could not be put back:
    // no NULs or new bytes past the old end.
    const bool cut = setLength(fd, oldSize);
    return ok && at == oldSize && cut && flush(fd);
}

// Writes data over the file itself, after a backup of its old content:
// the new length reserved first, then every byte from the start, then the
// file cut to length.
Stamp writeInPlace(const fs::path& target, const fs::path& dir, const std::string& cut, std::string_view data,
                   const Options& options)
{
    if (!step())
        fail(Failure::Stage::Create, errno);
    const int fd = ::open(target.c_str(), O_RDWR | O_CLOEXEC | O_NONBLOCK | O_NOFOLLOW);
    if (fd < 0)
        fail(Failure::Stage::Create, errno);
    struct stat st { };
    if (::fstat(fd, &st) != 0) {
        const int e = errno;
        ::close(fd);
        fail(Failure::Stage::Create, e);
    }
    if (!S_ISREG(st.st_mode)) {
        ::close(fd);
        failNotRegular();
    }
    const off_t oldSize = st.st_size;
    const std::string key =
        options.backupFolder.empty() ? std::string() : keyInFallback(options.backupFolder, target);
    std::vector<std::string> kept = backupsIn(dir, cut);
    if (kept.size() < kKeptBackups && !key.empty())
        kept = backupsIn(options.backupFolder, key);
    if (kept.size() >= kKeptBackups) {
        ::close(fd);
        throw tooManyBackups(std::move(kept));
    }
    std::string backup;
    try {
        backup = makeBackup(fd, dir, cut, key, options);
    } catch (...) {
        ::close(fd);
        throw;
    }
    // No room: the old content is still whole, and the backup is not needed.
    if (!reserve(fd, st.st_size, data)) {
        const int e = errno;
        ::close(fd);
        removeBackup(backup);
        fail(Failure::Stage::Write, e);
    }
    if (!writeAll(fd, data, 0) || !step() || !setLength(fd, static_cast<off_t>(data.size())) || !flush(fd) ||
        ::fstat(fd, &st) != 0) {
        const int e = errno;
        // The old content back from the backup, at its old length; once
        // that is on disk the file is as it was and the backup is not
        // needed. Otherwise the backup stays and is named.
        const bool restored = restore(fd, backup, oldSize);
        ::close(fd);
        if (restored) {
            removeBackup(backup);
            fail(Failure::Stage::Write, e);
        }
        fail(Failure::Stage::Write, e, backup);
    }
    ::close(fd);
    removeBackup(backup);
    return stampOf(st);
}

Stamp replaceByRename(const fs::path& target, const fs::path& dir, const std::string& cut, bool exists,
                      const struct stat& old, std::string_view data, const Options& options, bool unnamed)
{
    Temporary t;
    if (!t.create(dir, cut, unnamed)) {
        const int e = errno;
        // A folder that takes no new file, where the file itself may be written.
        if (exists && (e == EACCES || e == EPERM || e == EROFS))
            return writeInPlace(target, dir, cut, data, options);
        fail(Failure::Stage::Create, e);
    }
    if (!writeAll(t.fd, data) || !flush(t.fd))
        fail(Failure::Stage::Write, errno);
    // Only now, with the content on disk, does the new file get the old one's
    // owner, attributes and rights (or a new file those of any other; or the
    // caller's): until here nobody but this user could read it, even under
    // a name where a file system without unnamed files shows it.
    if (exists && carryOver(t.fd, target, old) == Carried::NotAll) {
        t.drop();
        return writeInPlace(target, dir, cut, data, options);
    }
    struct stat made { };
    if (options.mode >= 0) {
        const mode_t mode = static_cast<mode_t>(options.mode & 07777);
        if ((::fstat(t.fd, &made) != 0 || (made.st_mode & 07777) != mode) &&
            (!step() || ::fchmod(t.fd, mode) != 0))
            fail(Failure::Stage::Create, errno);
    } else if (!exists) {
        // A file system that keeps no rights (FAT) refuses the change; the
        // file then has what that file system gives every file.
        (void)::fchmod(t.fd, newFileMode(dir));
    }
    if (t.path.empty() && !t.name(dir, cut)) {
        if (errno != ENOENT && errno != EPERM && errno != EACCES && errno != ENOTDIR)
            fail(Failure::Stage::Create, errno);
        // No way to name it here (no /proc): the same save with a named file.
        t.drop();
        return replaceByRename(target, dir, cut, exists, old, data, options, false);
    }
    if (!t.rename(target.string())) {
        const int e = errno;
        t.drop();
        // A sticky folder lets only a file's owner replace it.
        if (exists && (e == EPERM || e == EACCES))
            return writeInPlace(target, dir, cut, data, options);
        fail(Failure::Stage::Create, e);
    }
    struct stat st { };
    const int statResult = ::fstat(t.fd, &st);
    ::close(t.fd);
    t.fd = -1;
    syncFolder(dir);
    return statResult == 0 ? stampOf(st) : Stamp{};
}

// Whether the link p (lstat as link) may be followed. The kernel's rule for
// protected symbolic links, which does not apply since the links are read
// here: in a sticky folder that others can write (/tmp), only a link owned
// by this user or by the folder's owner is followed. With ownLinksOnly,
// only this user's own links are followed anywhere.
bool mayFollow(const fs::path& p, const struct stat& link, bool ownLinksOnly)
{
    const uid_t me = ::geteuid();
    if (link.st_uid == me)
        return true;
    if (ownLinksOnly)
        return false;
    const fs::path parent = p.parent_path().empty() ? fs::path(".") : p.parent_path();
    struct stat dir { };
    if (::stat(parent.c_str(), &dir) != 0)
        return false;
    const bool shared = (dir.st_mode & S_ISVTX) && (dir.st_mode & S_IWOTH);
    return !shared || link.st_uid == dir.st_uid;
}

}  // namespace

bool isReadOnly(const std::string& path, const struct stat& st)
{
    if (::geteuid() == 0)
        return (st.st_mode & 0222) == 0;
    return ::access(path.c_str(), W_OK) != 0 && errno == EACCES;
}

std::string resolveTarget(const std::string& path, bool ownLinksOnly)
{
    fs::path p = path;
    for (int hops = 0;; ++hops) {
        struct stat st { };
        if (::lstat(p.c_str(), &st) != 0 || !S_ISLNK(st.st_mode))
            return p.string();
        if (hops == 40)
            fail(Failure::Stage::Create, ELOOP);
        if (!mayFollow(p, st, ownLinksOnly))
            fail(Failure::Stage::Create, EACCES);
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

Stamp replace(const std::string& path, std::string_view data, const Options& options)
{
    // Through a symbolic link, the file it points to is replaced (or made),
    // not the link; unless the caller has the link itself replaced.
    const fs::path target =
        options.followLinks ? fs::path(resolveTarget(path, options.ownLinksOnly)) : fs::path(path);
    struct stat old { };
    bool exists = ::lstat(target.c_str(), &old) == 0;
    if (!exists && errno != ENOENT)
        fail(Failure::Stage::Create, errno);
    if (exists && S_ISLNK(old.st_mode))
        exists = false;  // a rename puts the new file in the link's place
    if (exists && S_ISDIR(old.st_mode))
        throw Failure(Failure::Stage::Create, files::Reason::Folder, EISDIR, std::strerror(EISDIR));
    if (exists && !S_ISREG(old.st_mode))
        failNotRegular();
    if (exists && options.refuseReadOnly && isReadOnly(target.string(), old))
        throw Failure(Failure::Stage::Create, files::Reason::ReadOnly, EACCES, {});

    const fs::path dir = target.parent_path().empty() ? fs::path(".") : target.parent_path();
    const std::string cut = cutName(dir, target.filename().string());
    removeLeftovers(dir, cut);
    if (options.leftovers) {
        *options.leftovers = backupsIn(dir, cut);
        if (!options.backupFolder.empty())
            for (std::string& b :
                 backupsIn(options.backupFolder, keyInFallback(options.backupFolder, target)))
                options.leftovers->push_back(std::move(b));
        std::sort(options.leftovers->begin(), options.leftovers->end());
    }
    // A rename would leave the file's other names with the old content.
    if (exists && old.st_nlink > 1)
        return writeInPlace(target, dir, cut, data, options);
    return replaceByRename(target, dir, cut, exists, old, data, options, true);
}

}  // namespace files::safe
