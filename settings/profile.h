// The profile (INI) file, over bytes. Names match without regard to ASCII
// case; blanks around names and values are trimmed; one pair of matching
// quotes around a value is stripped on read; a value ends at its first NUL.
// A write keeps every other byte of the file and replaces it whole through a
// new file beside it (safefile.h).
#pragma once

#include "files/safefile.h"

#include <chrono>
#include <cstddef>
#include <initializer_list>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace settings::profile {

// Raised when a value cannot be written; what() names the file.
class WriteError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// How long a write waits for another process that holds the lock on the
// file's folder (see profile.cpp) before it gives up with a WriteError.
inline constexpr std::chrono::milliseconds kLockWait{3000};

// One profile file, for the reads of one load or the writes of one store.
// Every call reaches the file, but its bytes are read only when they are not
// known yet or the file has changed since (another program wrote it): a load
// or a store reads even a huge file once, and each call takes time and memory
// linear in the file's size.
class File {
public:
    // options: where a write in place keeps the file's old content when it
    // cannot keep it beside the file (safefile.h). A write follows only
    // symbolic links this user owns: a link another user planted in a
    // shared folder would have the settings written into their choice of
    // this user's files.
    explicit File(std::string path, files::safe::Options options = {})
        : path_(std::move(path)), options_(std::move(options))
    {
        options_.ownLinksOnly = true;
    }

    // The value of key in section, or def when the file, section or key is
    // missing or the file cannot be read. At most bufferSize - 1 bytes come
    // back, cut before a double-byte character that does not fit whole.
    std::string readString(std::string_view section, std::string_view key, std::string_view def,
                           std::size_t bufferSize = 2048);

    // Sets key in section to value, creating the file and the section as
    // needed. Throws WriteError when the file cannot be written, and for a
    // value holding CR, LF or NUL, which would add lines to the file.
    void writeString(std::string_view section, std::string_view key, std::string_view value);

    // Sets several keys of one section in one replacement of the file, under
    // one lock: another program's write comes wholly before or wholly after
    // it. Nothing is written when any of them cannot be.
    struct KeyValue {
        std::string_view key;
        std::string_view value;
    };
    void writeStrings(std::string_view section, const std::vector<KeyValue>& values);
    void writeStrings(std::string_view section, std::initializer_list<KeyValue> values);

    const std::string& path() const { return path_; }

    // Whether the last write went ahead without the lock that makes
    // programs storing at once take turns: the file's folder is one other
    // users can open, and this user has no folder of their own
    // ($XDG_RUNTIME_DIR, ~/.cache/bunzora) to keep the lock file in. A lock
    // another user could hold is never taken instead.
    bool lastWriteUnguarded() const { return unguarded_; }

private:
    bool refresh();

    std::string path_;
    files::safe::Options options_;
    std::string bytes_;  // the file's content as of stamp_, when known_
    bool known_ = false;
    bool unguarded_ = false;
    files::Stamp stamp_{};
};

// One read or one write through a File of its own.
std::string readString(const std::string& path, std::string_view section, std::string_view key,
                       std::string_view def, std::size_t bufferSize = 2048);
void writeString(const std::string& path, std::string_view section, std::string_view key,
                 std::string_view value);

// The executable's path with its extension replaced by ".ini". The extension
// starts at the last '.' after the last '\', '/' or ':'; without one, ".ini"
// is appended.
std::string settingsPathFor(std::string_view executablePath);

}  // namespace settings::profile
