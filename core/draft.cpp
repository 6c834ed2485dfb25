/*
 * Keeps drafts as files in a folder: serialize writes a magic line, a version, the save time, the
 * preview flag, length-prefixed blocks for each field, the explanation and the preview, then an
 * FNV-1a check line over all of it, which parse verifies. Store::save writes a temporary file,
 * syncs it and renames it over the session's file, then prunes older drafts and stale temporaries;
 * Store::list reads back the newest that parse. Writer hands drafts to a background thread that
 * keeps only the latest unwritten one.
 */
#include "draft.h"

#include "location.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <ctime>
#include <utility>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace draft {

namespace {

constexpr std::string_view kMagic = "Bunzora draft\n";
constexpr std::string_view kDraftSuffix = ".draft";
constexpr std::string_view kTempSuffix = ".tmp";
// A temporary file older than this belongs to a write that was killed.
constexpr std::time_t kStaleTempSeconds = 60;

std::uint64_t fnv1a(std::string_view bytes)
{
    // The 64-bit FNV-1a offset basis and prime: each byte is XORed in, then multiplied, wrapping
    // modulo 2^64.
    std::uint64_t h = 14695981039346656037ULL;
    for (const char c : bytes) {
        h ^= static_cast<unsigned char>(c);
        h *= 1099511628211ULL;
    }
    return h;
}

std::string hex16(std::uint64_t v)
{
    char buf[17];
    std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(v));
    return buf;
}

void appendBlock(std::string& out, std::string_view name, std::string_view bytes)
{
    // A block is the name, a blank, the byte count in decimal, a line break, the bytes and a
    // closing line break: a field "abc" becomes "field 3\nabc\n".
    out.append(name);
    out.push_back(' ');
    out.append(std::to_string(bytes.size()));
    out.push_back('\n');
    out.append(bytes);
    out.push_back('\n');
}

// Reads the file front to back; every step fails on anything unexpected.
class Reader {
public:
    explicit Reader(std::string_view bytes) : rest_(bytes) { }

    bool literal(std::string_view s)
    {
        if (!rest_.starts_with(s))
            return false;
        rest_.remove_prefix(s.size());
        return true;
    }

    // "<name> <decimal>\n" with a value that fits an int64 and has no sign,
    // no leading zero and no blank.
    std::optional<std::int64_t> number(std::string_view name)
    {
        if (!literal(name) || !literal(" "))
            return std::nullopt;
        const std::size_t end = rest_.find('\n');
        // Nineteen digits is the most an int64 can have, so longer runs are refused before
        // from_chars; an empty value (end 0) is refused too.
        if (end == std::string_view::npos || end == 0 || end > 19)
            return std::nullopt;
        const std::string_view digits = rest_.substr(0, end);
        if (digits.size() > 1 && digits[0] == '0')
            return std::nullopt;
        std::int64_t v = 0;
        const auto [ptr, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), v);
        // from_chars stops at a blank, so ptr short of the end refuses "12 "; a minus sign parses
        // but v < 0 refuses it.
        if (ec != std::errc() || ptr != digits.data() + digits.size() || v < 0)
            return std::nullopt;
        rest_.remove_prefix(end + 1);
        return v;
    }

    std::optional<std::string> block(std::string_view name)
    {
        const std::optional<std::int64_t> n = number(name);
        // The count must leave room for the closing line break at index n: for "field 3\nabc\n"
        // the rest is "abc\n..." with '\n' at index 3.
        if (!n || static_cast<std::uint64_t>(*n) >= rest_.size())
            return std::nullopt;
        const std::size_t size = static_cast<std::size_t>(*n);
        if (rest_[size] != '\n')
            return std::nullopt;
        std::string bytes(rest_.substr(0, size));
        rest_.remove_prefix(size + 1);
        return bytes;
    }

    std::string_view rest() const { return rest_; }

private:
    std::string_view rest_;
};

bool writeAll(int fd, std::string_view bytes)
{
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        // An interrupted write is retried; a short write goes round again with the rest, and an
        // error or a zero-byte write gives up.
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

void syncFolder(const std::string& folder)
{
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

struct FileInFolder {
    std::string path;
    timespec modified{};
};

// The drafts in folder (and, with temps, the temporary files), newest first.
std::vector<FileInFolder> filesIn(const std::string& folder, std::string_view suffix)
{
    std::vector<FileInFolder> files;
    DIR* dir = ::opendir(folder.c_str());
    if (!dir)
        return files;
    while (const dirent* e = ::readdir(dir)) {
        const std::string_view name = e->d_name;
        if (name.size() <= suffix.size() || !name.ends_with(suffix) || name.starts_with("."))
            continue;
        FileInFolder f{folder + "/" + std::string(name), {}};
        struct stat st {};
        // lstat does not follow links, so a symbolic link or anything but a regular file is left
        // out.
        if (::lstat(f.path.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
            continue;
        f.modified = st.st_mtim;
        files.push_back(std::move(f));
    }
    ::closedir(dir);
    std::sort(files.begin(), files.end(), [](const FileInFolder& a, const FileInFolder& b) {
        if (a.modified.tv_sec != b.modified.tv_sec)
            return a.modified.tv_sec > b.modified.tv_sec;
        if (a.modified.tv_nsec != b.modified.tv_nsec)
            return a.modified.tv_nsec > b.modified.tv_nsec;
        return a.path > b.path;
    });
    return files;
}

}  // namespace

std::string serialize(const Draft& d)
{
    std::string out;
    std::size_t size = 200 + d.explanation.size() + d.preview.size();
    for (const std::string& f : d.fields)
        size += f.size() + 20;
    out.reserve(size);
    out.append(kMagic);
    out.append("version " + std::to_string(kVersion) + "\n");
    // A negative time is written as 0, since parse accepts no sign.
    out.append("saved " + std::to_string(std::max<std::int64_t>(d.savedAt, 0)) + "\n");
    out.append(d.previewShown ? "preview-shown 1\n" : "preview-shown 0\n");
    for (const std::string& f : d.fields)
        appendBlock(out, "field", f);
    appendBlock(out, "explanation", d.explanation);
    appendBlock(out, "preview", d.preview);
    out.append("check " + hex16(fnv1a(out)) + "\n");
    return out;
}

std::optional<Draft> parse(std::string_view bytes)
{
    Reader r(bytes);
    if (!r.literal(kMagic))
        return std::nullopt;
    // A later version may lay the rest out differently: it is not read.
    const std::optional<std::int64_t> version = r.number("version");
    if (!version || *version != kVersion)
        return std::nullopt;
    Draft d;
    const std::optional<std::int64_t> saved = r.number("saved");
    const std::optional<std::int64_t> shown = r.number("preview-shown");
    if (!saved || !shown || *shown > 1)
        return std::nullopt;
    d.savedAt = *saved;
    d.previewShown = *shown == 1;
    // One field block is read per element of d.fields, in order; a file with fewer blocks fails
    // here.
    for (std::string& f : d.fields) {
        std::optional<std::string> value = r.block("field");
        if (!value)
            return std::nullopt;
        f = std::move(*value);
    }
    std::optional<std::string> explanation = r.block("explanation");
    if (!explanation)
        return std::nullopt;
    std::optional<std::string> preview = r.block("preview");
    if (!preview)
        return std::nullopt;
    d.explanation = std::move(*explanation);
    d.preview = std::move(*preview);
    const std::size_t checked = bytes.size() - r.rest().size();
    const std::string trailer = "check " + hex16(fnv1a(bytes.substr(0, checked))) + "\n";
    // The trailer must be the whole remainder: a wrong hash or any byte after the check line
    // refuses the draft.
    if (r.rest() != trailer)
        return std::nullopt;
    return d;
}

std::string folderFor(const std::string& exePath)
{
    return location::stateFolder(exePath, location::Environment::current()) + "/drafts";
}

std::string sessionFileName(std::int64_t startedAt, pid_t pid)
{
    const std::time_t t = static_cast<std::time_t>(startedAt);
    std::tm utc{};
    gmtime_r(&t, &utc);
    char stamp[32];
    // The name is the session's start in UTC as yyyymmdd-hhmmss, then the process id and .draft,
    // so processes started in the same second differ.
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &utc);
    return std::string(stamp) + "-" + std::to_string(pid) + std::string(kDraftSuffix);
}

std::optional<std::string> readFile(const std::string& path)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0)
        return std::nullopt;
    std::string bytes;
    struct stat st {};
    // The size only sizes the reserve; the loop reads to end of file regardless, in 64 KiB pieces.
    if (::fstat(fd, &st) == 0 && st.st_size > 0)
        bytes.reserve(static_cast<std::size_t>(st.st_size));
    char buf[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            ::close(fd);
            return std::nullopt;
        }
        if (n == 0)
            break;
        bytes.append(buf, static_cast<std::size_t>(n));
    }
    ::close(fd);
    return bytes;
}

Store::Store(std::string folder, std::string fileName)
    : folder_(std::move(folder)), path_(folder_ + "/" + fileName)
{ }

bool Store::save(const Draft& d) noexcept
{
    try {
        if (!location::makeFolders(folder_))
            return false;
        const std::string bytes = serialize(d);
        const std::string temp = path_ + std::string(kTempSuffix);
        const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (fd < 0)
            return false;
        // O_CREAT's mode applies to a new file only: a leftover keeps its own.
        ::fchmod(fd, 0600);
        const bool written = writeAll(fd, bytes) && ::fsync(fd) == 0;
        // close runs even after a failed write; the rename replaces path_ in one step only when
        // everything succeeded, and otherwise the temporary file is removed so path_ keeps its
        // previous draft.
        if (::close(fd) != 0 || !written || ::rename(temp.c_str(), path_.c_str()) != 0) {
            ::unlink(temp.c_str());
            return false;
        }
        syncFolder(folder_);
        prune();
        return true;
    } catch (...) {
        // Out of memory for a copy of a large text: this draft is skipped.
        return false;
    }
}

void Store::prune() const
{
    std::size_t kept = 0;
    // With kKept of 3, the two newest other drafts stay and every older one is removed, so at most
    // kKept drafts remain counting this session's.
    for (const FileInFolder& f : filesIn(folder_, kDraftSuffix)) {
        if (f.path == path_)
            continue;
        // This session's draft is the newest, and always stays.
        if (++kept < kKept)
            continue;
        ::unlink(f.path.c_str());
    }
    const std::time_t now = std::time(nullptr);
    // Other sessions' temporaries are removed once older than kStaleTempSeconds; this session's
    // own is skipped.
    for (const FileInFolder& f : filesIn(folder_, kTempSuffix))
        if (f.path != path_ + std::string(kTempSuffix) && now - f.modified.tv_sec > kStaleTempSeconds)
            ::unlink(f.path.c_str());
}

std::vector<Entry> Store::list(std::size_t max) const
{
    std::vector<Entry> entries;
    for (const FileInFolder& f : filesIn(folder_, kDraftSuffix)) {
        // Only drafts that read and parse count toward max; a max of 0 returns nothing.
        if (entries.size() == max)
            break;
        const std::optional<std::string> bytes = readFile(f.path);
        if (!bytes)
            continue;
        std::optional<Draft> d = parse(*bytes);
        if (d)
            entries.push_back({f.path, std::move(*d)});
    }
    // Newest saved first, by the time each draft records.
    std::stable_sort(entries.begin(), entries.end(),
                     [](const Entry& a, const Entry& b) { return a.draft.savedAt > b.draft.savedAt; });
    // The stable sort keeps the modification-time order among drafts that record the same savedAt.
    return entries;
}

// owner_ records the creating process so submit and wait can tell a forked child, where the writer
// thread does not run, from the owner.
Writer::Writer(std::unique_ptr<Store> store)
    : store_(std::move(store)), owner_(::getpid()), thread_([this] { run(); })
{ }

Writer::~Writer()
{
    {
        const std::lock_guard lock(mutex_);
        // run checks waiting_ before stopping_, so a draft submitted before destruction is still
        // written before join returns.
        stopping_ = true;
    }
    wake_.notify_one();
    thread_.join();
}

void Writer::submit(Draft d)
{
    if (::getpid() != owner_) {
        // In a forked child the draft is written on the calling thread and failed_ records the
        // result for wait.
        failed_ = !store_->save(d);
        return;
    }
    {
        const std::lock_guard lock(mutex_);
        // A draft still waiting is replaced: only the latest submitted one is written.
        waiting_ = std::move(d);
    }
    wake_.notify_one();
}

bool Writer::wait()
{
    if (::getpid() != owner_)
        return !failed_;
    std::unique_lock lock(mutex_);
    // Returns once the queue is empty and no save is in progress, with the result of the last
    // save.
    idle_.wait(lock, [this] { return !waiting_ && !busy_; });
    return !failed_;
}

bool Writer::lastFailed() const
{
    const std::lock_guard lock(mutex_);
    return failed_;
}

void Writer::run()
{
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return waiting_ || stopping_; });
        if (!waiting_)
            return;  // stopping, nothing left to write
        Draft d = std::move(*waiting_);
        waiting_.reset();
        busy_ = true;
        // The lock is released during the save so submit can queue the next draft meanwhile.
        lock.unlock();
        const bool ok = store_->save(d);
        lock.lock();
        busy_ = false;
        failed_ = !ok;
        // idle_ is signalled only when no newer draft arrived during the save; otherwise the loop
        // writes that one first.
        if (!waiting_)
            idle_.notify_all();
    }
}

}  // namespace draft
