#include "drafts/draft.h"

#include "drafts/draft_os.h"
#include "files/files.h"
#include "files/folders.h"
#include "files/safefile.h"
#include "readme/readme.h"
#include "settings/location.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <ctime>
#include <set>
#include <utility>

namespace drafts {

namespace {

constexpr std::string_view kMagic = "Bunzora draft\n";
constexpr std::string_view kDraftSuffix = ".draft";
// A temporary file of a draft's save is ".<name>.draft.<16 hex digits>.tmp"
// (safefile.h), or "<name>.draft.tmp" from an earlier version of the program.
constexpr std::string_view kTempSuffix = ".tmp";
// A temporary file older than this belongs to a write that was killed.
constexpr std::int64_t kStaleTempSeconds = 60;
// A session's lock file is ".<draft's name>.lock".
constexpr std::string_view kLockSuffix = ".lock";

std::uint64_t fnv1a(std::string_view bytes)
{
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
        if (end == std::string_view::npos || end == 0 || end > 19)
            return std::nullopt;
        const std::string_view digits = rest_.substr(0, end);
        if (digits.size() > 1 && digits[0] == '0')
            return std::nullopt;
        std::int64_t v = 0;
        const auto [ptr, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), v);
        if (ec != std::errc() || ptr != digits.data() + digits.size() || v < 0)
            return std::nullopt;
        rest_.remove_prefix(end + 1);
        return v;
    }

    std::optional<std::string> block(std::string_view name)
    {
        const std::optional<std::int64_t> n = number(name);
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

bool allDigits(std::string_view s)
{
    return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Whether name is a session's draft as sessionFileName names it,
// YYYYMMDD-HHMMSS-<pid>.draft, or a further name a store took in its place
// or for a restored form: YYYYMMDD-HHMMSS-<pid>-<n>[-<n>...].draft.
bool isSessionName(std::string_view name)
{
    if (!name.ends_with(kDraftSuffix))
        return false;
    name.remove_suffix(kDraftSuffix.size());
    if (name.size() <= 16 || !allDigits(name.substr(0, 8)) || name[8] != '-' ||
        !allDigits(name.substr(9, 6)) || name[15] != '-')
        return false;
    name.remove_prefix(16);
    for (;;) {
        const std::size_t dash = name.find('-');
        const std::string_view number = name.substr(0, dash);
        if (number.size() > 19 || !allDigits(number))
            return false;
        if (dash == std::string_view::npos)
            return true;
        name.remove_prefix(dash + 1);
    }
}

// The n-th name a store may take for the name it was given: the name itself,
// then "<stem>-2.draft", "<stem>-3.draft"...
std::string numberedName(const std::string& given, int n)
{
    if (n == 1)
        return given;
    std::string stem = given;
    std::string suffix;
    if (stem.ends_with(kDraftSuffix)) {
        stem.resize(stem.size() - kDraftSuffix.size());
        suffix = kDraftSuffix;
    }
    return stem + "-" + std::to_string(n) + suffix;
}

// What the start of a draft file tells: all of it up to the first field,
// and as much of that field as there is. Nothing when the start is not a
// draft's of a version this program reads.
std::optional<Draft> parseStart(std::string_view bytes);

std::string lockName(std::string_view draftName)
{
    return "." + std::string(draftName) + std::string(kLockSuffix);
}

// The draft's name a session's lock file is for, or empty.
std::string_view lockedDraftName(std::string_view name)
{
    if (!name.starts_with(".") || !name.ends_with(kLockSuffix))
        return {};
    name.remove_prefix(1);
    name.remove_suffix(kLockSuffix.size());
    return isSessionName(name) ? name : std::string_view{};
}

bool hasNoLineBreakOrNul(std::string_view s)
{
    return s.find_first_of(std::string_view("\r\n\0", 3)) == std::string_view::npos;
}

// The drafts in folder, newest first (by modification time).
std::vector<os::FileInFolder> draftsIn(const std::string& folder)
{
    std::vector<os::FileInFolder> drafts;
    for (os::FileInFolder& f : os::filesIn(folder))
        if (f.name.size() > kDraftSuffix.size() && f.name.ends_with(kDraftSuffix) && !f.name.starts_with("."))
            drafts.push_back(std::move(f));
    std::sort(drafts.begin(), drafts.end(), [](const os::FileInFolder& a, const os::FileInFolder& b) {
        if (a.modified != b.modified)
            return a.modified > b.modified;
        return a.name > b.name;
    });
    return drafts;
}

// Whether name is a temporary file of a session's draft's save:
// ".<draft>.<16 hex digits>.tmp" (safefile.h), or "<draft>.tmp" from an
// earlier version of the program.
bool isDraftTemporary(std::string_view name)
{
    if (!name.ends_with(kTempSuffix))
        return false;
    name.remove_suffix(kTempSuffix.size());
    if (isSessionName(name))
        return true;
    if (!name.starts_with(".") || name.size() < 18 || name[name.size() - 17] != '.')
        return false;
    const std::string_view hex = name.substr(name.size() - 16);
    if (!std::all_of(hex.begin(), hex.end(),
                     [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); }))
        return false;
    return isSessionName(name.substr(1, name.size() - 18));
}

}  // namespace

std::string serialize(const Draft& d)
{
    std::string out;
    std::size_t size = 200 + d.explanation.size() + d.preview.size() + d.savedFile.size();
    for (const std::string& f : d.fields)
        size += f.size() + 20;
    out.reserve(size);
    out.append(kMagic);
    out.append("version " + std::to_string(kVersion) + "\n");
    out.append("saved " + std::to_string(std::max<std::int64_t>(d.savedAt, 0)) + "\n");
    out.append(d.previewShown ? "preview-shown 1\n" : "preview-shown 0\n");
    appendBlock(out, "saved-file", d.savedFile);
    for (const std::string& f : d.fields)
        appendBlock(out, "field", f);
    appendBlock(out, "explanation", d.explanation);
    appendBlock(out, "preview", d.preview);
    out.append("check " + hex16(fnv1a(out)) + "\n");
    return out;
}

namespace {

// The lines before the fields, the same in a whole draft and in the start
// of one: the mark, a version this program reads (a later one may lay the
// rest out differently: it is not read), the time, whether the preview was
// shown, and from version 2 the file the form repeats. False when they do
// not read so.
bool readHeader(Reader& r, Draft& d)
{
    if (!r.literal(kMagic))
        return false;
    const std::optional<std::int64_t> version = r.number("version");
    if (!version || (*version != 1 && *version != kVersion))
        return false;
    const std::optional<std::int64_t> saved = r.number("saved");
    const std::optional<std::int64_t> shown = r.number("preview-shown");
    if (!saved || !shown || *shown > 1)
        return false;
    d.savedAt = *saved;
    d.previewShown = *shown == 1;
    if (*version >= 2) {
        std::optional<std::string> savedFile = r.block("saved-file");
        if (!savedFile)
            return false;
        d.savedFile = std::move(*savedFile);
    }
    return true;
}

std::optional<Draft> parseStart(std::string_view bytes)
{
    Reader r(bytes);
    Draft d;
    if (!readHeader(r, d))
        return std::nullopt;
    const std::optional<std::int64_t> n = r.number("field");
    if (!n)
        return std::nullopt;
    std::string_view first = r.rest().substr(0, static_cast<std::size_t>(*n));
    // A first field cut by the end of what was read ends before a line
    // break, as a whole one does.
    first = first.substr(0, first.find_first_of(std::string_view("\r\n\0", 3)));
    d.fields[0] = std::string(first);
    return d;
}

}  // namespace

std::optional<Draft> parse(std::string_view bytes)
{
    Reader r(bytes);
    Draft d;
    if (!readHeader(r, d) || d.savedFile.find('\0') != std::string::npos)
        return std::nullopt;
    for (std::string& f : d.fields) {
        std::optional<std::string> value = r.block("field");
        // A value with a line break or a NUL is refused, as an opened
        // readme's is: it would write a header line of its own.
        if (!value || !hasNoLineBreakOrNul(*value))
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
    if (r.rest() != trailer)
        return std::nullopt;
    return d;
}

bool repeatsSavedFile(const Draft& d)
{
    if (d.explanation.empty() && d.preview.empty() &&
        std::all_of(d.fields.begin(), d.fields.end(), [](const std::string& f) { return f.empty(); }))
        return true;
    if (d.savedFile.empty())
        return false;
    // The file may have been saved over since (the save dialog offers
    // Readme.txt every time): only while it still holds the form does the
    // draft repeat it.
    const std::optional<std::string> bytes = readFile(d.savedFile);
    if (!bytes)
        return false;
    if (!d.preview.empty())
        return *bytes == d.preview;
    const readme::ReadResult read = readme::read(*bytes);
    return read.status == readme::ReadResult::Status::Ok && read.values == d.fields &&
        read.explanation == d.explanation;
}

std::string folderFor(const std::string& exePath)
{
    return os::join(settings::location::stateFolder(exePath, settings::location::Environment::current()),
                    "drafts");
}

std::string sessionFileName(std::int64_t startedAt, std::int64_t pid)
{
    const std::tm utc = os::utcTime(startedAt);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &utc);
    return std::string(stamp) + "-" + std::to_string(pid) + std::string(kDraftSuffix);
}

std::optional<std::string> readStart(const std::string& path, std::size_t most)
{
    try {
        files::InputFile file(path);
        if (file.size() > kMaxFileBytes)
            return std::nullopt;
        std::string bytes(std::min<std::uint64_t>(file.size() + 1, most), '\0');
        std::size_t done = 0;
        while (done < bytes.size()) {
            const std::size_t n = file.read(bytes.data() + done, bytes.size() - done);
            if (n == 0)
                break;
            done += n;
        }
        bytes.resize(done);
        return bytes;
    } catch (const files::Failure&) {
        return std::nullopt;
    } catch (const std::bad_alloc&) {
        return std::nullopt;
    }
}

std::optional<std::string> readFile(const std::string& path)
{
    try {
        files::InputFile file(path);
        if (file.size() > kMaxFileBytes)
            return std::nullopt;
        std::string bytes = files::readRest(file);
        // It grew while being read.
        if (bytes.size() > kMaxFileBytes)
            return std::nullopt;
        return bytes;
    } catch (const files::Failure&) {
        return std::nullopt;
    } catch (const std::bad_alloc&) {
        return std::nullopt;
    }
}

Store::Store(std::string folder, std::string fileName)
    : folder_(std::move(folder)), fileName_(std::move(fileName)), path_(os::join(folder_, fileName_)),
      lockPath_(os::join(folder_, lockName(fileName_)))
{ }

bool Store::claimName()
{
    // A name is this session's once its lock is held and no draft stands
    // under it: a lock held elsewhere is a running session's, and a draft
    // with a free lock a session's that ended, whose form may be the only
    // copy. Either way, the next number.
    for (int n = 1; n <= 1000; ++n) {
        const std::string name = numberedName(fileName_, n);
        const std::string lockPath = os::join(folder_, lockName(name));
        const std::intptr_t lock = os::holdLock(lockPath);
        if (lock == -1)
            continue;
        const std::string path = os::join(folder_, name);
        if (os::exists(path)) {
            os::releaseLock(lock);
            continue;
        }
        lock_ = lock;
        path_ = path;
        lockPath_ = lockPath;
        return true;
    }
    return false;
}

Store::~Store()
{
    if (lock_ != -1) {
        // Removed while still held, so that no other session takes the
        // name for a stale lock in between.
        os::removeFile(lockPath_);
        os::releaseLock(lock_);
    }
}

bool Store::save(const Draft& d) noexcept
{
    failure_ = Failure::Folder;
    try {
        // What is written must read back: a draft larger than the read
        // bound is not written at all.
        std::uint64_t size = 300 + d.explanation.size() + d.preview.size() + d.savedFile.size();
        for (const std::string& f : d.fields)
            size += f.size() + 30;
        if (size > kMaxFileBytes) {
            failure_ = Failure::TooBig;
            return false;
        }
        if (!files::makeFolders(folder_))
            return false;
        // The session's name, with its lock, from its first draft on: the
        // pruning of other sessions leaves this draft alone while the lock
        // is held, and no other session writes under its name.
        if (lock_ == -1 && !claimName())
            return false;
        // For this user only; a link in the draft's place is replaced, not
        // followed.
        files::safe::Options options;
        options.mode = 0600;
        options.followLinks = false;
        std::string bytes = serialize(d);
        if (bytes.size() > kMaxFileBytes) {
            failure_ = Failure::TooBig;
            return false;
        }
        files::safe::replace(path_, bytes, options);
        // Other sessions' drafts only come and go when they start, so one
        // pruning per session keeps the folder bounded; it reads the
        // drafts, which takes time that every write need not spend.
        if (!pruned_) {
            prune();
            pruned_ = true;
        }
        failure_ = Failure::None;
        return true;
    } catch (...) {
        // The disk is full, the folder takes no file, or no memory for a
        // copy of a large text: this draft is skipped.
        return false;
    }
}

void Store::prune() const
{
    struct Candidate {
        std::string path;
        std::string lock;
        bool repeats;  // only repeats a saved file, or an empty form
    };
    std::vector<Candidate> candidates;  // newest first
    for (const os::FileInFolder& f : draftsIn(folder_)) {
        const std::string path = os::join(folder_, f.name);
        if (path == path_ || !isSessionName(f.name))
            continue;
        const std::string lock = os::join(folder_, lockName(f.name));
        if (os::lockHeld(lock))
            continue;  // a session still running
        // The start first: a file that does not begin as a draft is not
        // read further.
        const std::optional<std::string> start = readStart(path, kListedBytes);
        if (!start || !parseStart(*start))
            continue;
        const std::optional<std::string> bytes = start->size() < kListedBytes ? start : readFile(path);
        const std::optional<Draft> d = bytes ? parse(*bytes) : std::nullopt;
        if (!d)
            continue;  // not a draft of this program's format: not this program's to remove
        candidates.push_back({path, lock, repeatsSavedFile(*d)});
    }
    // A form saved nowhere outranks one that repeats a saved file.
    std::stable_partition(candidates.begin(), candidates.end(),
                          [](const Candidate& c) { return !c.repeats; });
    for (std::size_t i = kKept - 1; i < candidates.size(); ++i) {
        os::removeFile(candidates[i].path);
        os::removeUnlessHeld(candidates[i].lock);
    }

    // What writes that were killed left behind (a save under way is younger
    // and holds its file), and the locks of sessions that were killed.
    const std::int64_t now = static_cast<std::int64_t>(std::time(nullptr));
    const std::vector<os::FileInFolder> files = os::filesIn(folder_);
    std::set<std::string_view> names;
    for (const os::FileInFolder& f : files)
        names.insert(f.name);
    for (const os::FileInFolder& f : files) {
        const std::string path = os::join(folder_, f.name);
        if (isDraftTemporary(f.name) && now - f.modified / 1000000000 > kStaleTempSeconds) {
            os::removeUnlessHeld(path);
        } else if (const std::string_view draftName = lockedDraftName(f.name); !draftName.empty()) {
            if (!names.contains(draftName) && os::join(folder_, draftName) != path_)
                os::removeUnlessHeld(path);
        }
    }
}

std::vector<Entry> Store::list(std::size_t max) const
{
    std::vector<Entry> entries;
    for (const os::FileInFolder& f : draftsIn(folder_)) {
        if (entries.size() == max)
            break;
        const std::string path = os::join(folder_, f.name);
        const std::optional<std::string> bytes = readStart(path, kListedBytes);
        if (!bytes)
            continue;
        // A small file is read whole and must be a whole draft; of a larger
        // one only the start is looked at here.
        const bool whole = bytes->size() < kListedBytes;
        std::optional<Draft> d = whole ? parse(*bytes) : parseStart(*bytes);
        if (d)
            entries.push_back({path, std::move(*d), whole});
    }
    // Newest saved first, by the time each draft records.
    std::stable_sort(entries.begin(), entries.end(),
                     [](const Entry& a, const Entry& b) { return a.draft.savedAt > b.draft.savedAt; });
    return entries;
}

Writer::Writer(std::unique_ptr<Store> store)
    : store_(std::move(store)), owner_(os::processId()), thread_([this] { run(); })
{ }

Writer::~Writer()
{
    {
        const std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_one();
    thread_.join();
}

void Writer::submit(Job job)
{
    if (os::processId() != owner_) {
        failed_ = !runJob(job);
        failure_ = jobFailure_;
        return;
    }
    {
        const std::lock_guard lock(mutex_);
        waiting_ = std::move(job);
    }
    wake_.notify_one();
}

void Writer::submit(Draft d)
{
    submit(Job([d = std::move(d)] { return d; }));
}

bool Writer::wait()
{
    if (os::processId() != owner_)
        return !failed_;
    std::unique_lock lock(mutex_);
    idle_.wait(lock, [this] { return !waiting_ && !busy_; });
    return !failed_;
}

bool Writer::lastFailed() const
{
    const std::lock_guard lock(mutex_);
    return failed_;
}

Store::Failure Writer::lastFailure() const
{
    const std::lock_guard lock(mutex_);
    return failed_ ? failure_ : Store::Failure::None;
}

bool Writer::runJob(const Job& job) noexcept
{
    try {
        const bool ok = store_->save(job());
        jobFailure_ = store_->lastFailure();
        return ok;
    } catch (...) {
        // No memory for the encoded text, or the job failed otherwise: this
        // draft is skipped, as a write that fails is.
        jobFailure_ = Store::Failure::TooBig;
        return false;
    }
}

void Writer::run()
{
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return waiting_ || stopping_; });
        if (!waiting_)
            return;  // stopping, nothing left to write
        const Job job = std::move(waiting_);
        waiting_ = nullptr;
        busy_ = true;
        lock.unlock();
        const bool ok = runJob(job);
        lock.lock();
        busy_ = false;
        failed_ = !ok;
        failure_ = jobFailure_;
        if (!waiting_)
            idle_.notify_all();
    }
}

}  // namespace drafts
