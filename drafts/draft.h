// Drafts: the form of a session (the nine field values, the explanation, the
// preview text and whether the preview window was shown), kept in a small
// file so that nothing typed is lost when the program ends, is killed or
// crashes. Plain C++ over bytes and the file layer (settings/files.h,
// settings/safefile.h); no Qt. The few calls to the system of their own
// (a folder's list, a removal, the process id, the clock) are in
// draft_posix.cpp and draft_win.cpp.
//
// Every text is kept as the Shift-JIS bytes the codec gives for it, so a
// value longer than a field takes and the codec's escapes of stray bytes come
// back exactly. A file is versioned and ends with a checksum of all that comes
// before it; a file that is damaged, cut short or written by a later version
// reads as nothing.
//
// Each session (one run of the program, or one restored form) writes its own
// file in the drafts folder, named by the session's start time and process
// id. The name is taken before the first draft is written, and taken
// exclusively: a session holds a lock file of its own beside its draft
// (".<name>.lock") for as long as it runs, and a name whose lock another
// process holds (two programs in separate process-id namespaces, two
// containers, may have the same id in the same second), or under which a
// draft already stands (a session that ended), is passed over for the next
// number ("<name>-2.draft", ...). No draft is written without its lock, and
// another session's pruning never removes the draft of a program that is
// still running. A write is the safe replace of
// every other save (files::safe::replace): a kill at any moment leaves the
// previous draft whole. Files are made 0600, folders 0700 (POSIX; on
// Windows the folder under %LOCALAPPDATA% is the user's own).
//
// The file, in this order (each <n> a decimal byte count, each \n one LF):
//   Bunzora draft\n
//   version 2\n
//   saved <seconds since 1970>\n
//   preview-shown <0|1>\n
//   saved-file <n>\n<n bytes>\n   the file the form was opened from or saved to, when
//                                it equals it; empty otherwise (version 2 only)
//   field <n>\n<n bytes>\n        nine times, fields 1 to 9
//   explanation <n>\n<n bytes>\n
//   preview <n>\n<n bytes>\n
//   check <16 hex digits>\n      FNV-1a 64 of every byte before this line
#pragma once

#include <array>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace drafts {

inline constexpr int kVersion = 2;
// How many sessions' drafts are kept, and listed.
inline constexpr std::size_t kKept = 5;
// The largest draft file, the one bound of what is written and what is read
// back. The window holds no more than a few megabytes of text in practice
// (a 10 MB form is already slow to type in); a draft holds the explanation
// and the preview, so 64 MiB is several times the largest form and still a
// read that does not exhaust the memory. A form whose draft would be larger
// is not written (Store::save fails, as when no draft can be written, and
// the window's close says so); a larger file is not this program's: it is
// neither read nor listed.
inline constexpr std::uint64_t kMaxFileBytes = 64ull << 20;
// How much of a draft the list reads: the start of a larger file tells its
// time and software name, and the rest is read only when it is restored, so
// that large or junk files in the folder cost the File menu nothing.
inline constexpr std::size_t kListedBytes = 64 << 10;

struct Draft {
    std::int64_t savedAt = 0;  // seconds since 1970, UTC
    std::array<std::string, 9> fields;
    std::string explanation;  // CR LF line breaks
    std::string preview;      // CR LF line breaks
    bool previewShown = false;
    // The file this form is, byte for byte (the file it was opened from or
    // saved to), as the system names it; empty when the form is saved
    // nowhere. Such a draft only repeats a saved file and is the first to be
    // pruned.
    std::string savedFile;

    bool operator==(const Draft&) const = default;
};

// The file's bytes for a draft.
std::string serialize(const Draft& d);
// The draft a file holds (version 1 or 2); nothing when the file is damaged,
// cut short, of another version, or has a CR, an LF or a NUL inside one of the
// nine fields (which an opened readme refuses too: such a value would write
// a broken header).
std::optional<Draft> parse(std::string_view bytes);

// Whether losing the draft loses nothing: the form is empty, or the file it
// names still holds it (the preview's bytes when the preview holds the
// saved text, else the fields and the explanation as the open reads them).
// Reads that file; one that has changed since, or cannot be read, means
// the draft holds the only copy.
bool repeatsSavedFile(const Draft& d);

// The drafts folder for the executable at exePath: drafts/ in the program's
// state folder (beside a program in a writable folder, else
// $XDG_STATE_HOME/bunzora/, by default ~/.local/state/bunzora/).
std::string folderFor(const std::string& exePath);

// The file name of a session's draft: <start time as YYYYMMDD-HHMMSS UTC>-<pid>.draft.
// A store passes over a name it cannot take for "<...>-<pid>-<n>.draft".
std::string sessionFileName(std::int64_t startedAt, std::int64_t pid);

struct Entry {
    std::string path;
    // The whole draft of a file up to kListedBytes; of a larger one only
    // what its start tells (the time, whether the preview was shown, the
    // saved file and as much of the first field as is there): it is read
    // whole when restored.
    Draft draft;
    bool whole = true;
};

// The drafts of one session, in a drafts folder.
class Store {
public:
    // folder: the drafts folder (made when the first draft is written);
    // fileName: this session's file in it.
    Store(std::string folder, std::string fileName);
    // Lets the session's lock go (its draft stays).
    ~Store();
    Store(const Store&) = delete;
    Store& operator=(const Store&) = delete;

    // Writes the draft safely as this session's file, then prunes the
    // folder. The first write takes the session's name (see above). False
    // when it could not be written: the folder or the file cannot be made,
    // no name can be taken, the disk is full, or the draft would be larger
    // than kMaxFileBytes (lastFailure() tells which). Throws nothing.
    //
    // The pruning removes only this program's own drafts: files named as
    // sessionFileName names them that read as a draft of this version or
    // version 1. It never removes this session's draft, nor the draft of a
    // session still running (its lock is held). Of the others, drafts of a
    // form saved nowhere come first, newest first, then those that only
    // repeat a saved file or an empty form, newest first; the first
    // kKept - 1 stay. Files of any other name, damaged files and other
    // versions are left alone and do not count. A temporary file of a
    // draft's save goes only when its name is a draft's, it is a minute old
    // and no save holds it.
    bool save(const Draft& d) noexcept;

    // Why the last save failed.
    enum class Failure {
        None,
        Folder,  // the folder, the file or its lock could not be made or written
        TooBig,  // the draft would be larger than kMaxFileBytes
    };
    Failure lastFailure() const { return failure_; }

    // The readable drafts in the folder, newest saved first, at most max.
    // Files that do not read as a draft are left out; of a file larger than
    // kListedBytes only its start is read (Entry).
    std::vector<Entry> list(std::size_t max = kKept) const;

    const std::string& folder() const { return folder_; }
    // This session's file: the name it was given until its first draft
    // takes one, then the name it took.
    const std::string& path() const { return path_; }

private:
    bool claimName();
    void prune() const;

    std::string folder_;
    std::string fileName_;  // the name it was given
    std::string path_;
    std::string lockPath_;
    std::intptr_t lock_ = -1;  // the session's lock, once it has taken its name
    bool pruned_ = false;
    Failure failure_ = Failure::None;
};

// Writes a store's drafts on a thread of its own, so that writing a large
// form never holds up the caller: the caller hands over a job that makes the
// draft (reading and encoding a large text happen there, on the writer's
// thread), and a job handed over while another is being written replaces any
// that is still waiting, so only the newest is run.
class Writer {
public:
    // Makes the draft to be written; run on the writer's thread. A job that
    // throws counts as a failed write.
    using Job = std::function<Draft()>;

    explicit Writer(std::unique_ptr<Store> store);
    // Writes what is waiting, then ends the thread.
    ~Writer();
    Writer(const Writer&) = delete;
    Writer& operator=(const Writer&) = delete;

    // Hands a job over. In a child process made by fork(), which has no
    // writer thread, the job is run and its draft written at once instead.
    void submit(Job job);
    // Hands a ready draft over, as a job that gives it.
    void submit(Draft d);
    // Waits until every job handed over is written or has failed; false
    // when the last write failed.
    bool wait();
    // True when the last write that ended failed (a later one may be waiting).
    bool lastFailed() const;
    // Why the last write that ended failed (Store::lastFailure).
    Store::Failure lastFailure() const;

    const Store& store() const { return *store_; }

private:
    void run();
    bool runJob(const Job& job) noexcept;

    std::unique_ptr<Store> store_;
    mutable std::mutex mutex_;
    std::condition_variable wake_, idle_;
    Job waiting_;
    bool busy_ = false;
    bool failed_ = false;
    Store::Failure failure_ = Store::Failure::None;
    Store::Failure jobFailure_ = Store::Failure::None;  // the writer's thread's own
    bool stopping_ = false;
    std::int64_t owner_;  // the process whose thread writes
    std::thread thread_;
};

// Reads the whole file (files::InputFile); nothing when it cannot be read or
// is larger than kMaxFileBytes (the size is checked before reading).
std::optional<std::string> readFile(const std::string& path);
// Reads at most the first most bytes of the file (all of a smaller one);
// nothing as readFile.
std::optional<std::string> readStart(const std::string& path, std::size_t most);

}  // namespace drafts
