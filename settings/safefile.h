// Replacing a whole file without ever destroying it first: the new bytes go to
// a new file beside it, are flushed to disk and renamed over the old one.
// Plain C++ over POSIX, shared by the settings file and the readme files.
//
// What the file is survives the save: a symbolic link is followed (a link to
// a file that does not exist yet creates that file) and stays a link; the new
// file gets the old one's permission bits, owner, group, extended attributes
// and ACLs. Where a new file cannot carry all of that (the user may not give
// it the old owner or group, or copy an attribute), or where renaming would
// split a file with more than one name (a hard link), or where the folder
// refuses the rename (a sticky folder), the file is written in place instead,
// after its old content has been copied to a backup beside it; the backup is
// removed once the write succeeded and kept, and named, when it failed.
// Anything but a regular file (a pipe, a device, a socket) is refused.
//
// On Linux the new content is written into an unnamed file (O_TMPFILE), which
// gets a name just before the rename; a process killed in the middle leaves
// nothing behind, except when killed between those two steps. Where unnamed
// files are not supported, a hidden temporary file is used from the start.
// Either way a save removes the temporary files of earlier saves of the same
// file that are more than a minute old.
#pragma once

#include <ctime>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>

#include <sys/types.h>

struct stat;

namespace safefile {

class Failure : public std::runtime_error {
public:
    enum class Stage { Create, Write };
    Failure(Stage stage, int error, const std::string& what, std::string backup = {})
        : std::runtime_error(what), stage(stage), error(error), backup(std::move(backup))
    { }
    Stage stage;         // the file could not be created, or writing it failed
    int error;           // errno
    std::string backup;  // where the old content was kept after a failed write in place, or empty
};

// What a file is at one moment, as far as telling whether it has changed
// since: which file, its size and its times.
struct Stamp {
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = -1;
    timespec modified{};
    timespec changed{};
    bool operator==(const Stamp& o) const
    {
        return device == o.device && inode == o.inode && size == o.size &&
            modified.tv_sec == o.modified.tv_sec && modified.tv_nsec == o.modified.tv_nsec &&
            changed.tv_sec == o.changed.tv_sec && changed.tv_nsec == o.changed.tv_nsec;
    }
};
Stamp stampOf(const struct stat& st);

// Replaces the file at path with data, as described above, and returns the
// stamp of the file written. On any failure the old file stays as it was,
// except after a failed write in place, where the backup named in the
// failure holds it. With allowInPlace, a file that exists in a folder where no
// new file can be made is written in place too, without a backup (the one
// case where a failed write can leave it damaged with nothing to go back to).
Stamp replace(const std::string& path, std::string_view data, bool allowInPlace = false);

// The file that a save to path writes: path itself, or the end of its chain
// of symbolic links, which need not exist. Throws Failure (Create) for a
// chain that loops or a link that cannot be read.
std::string resolveTarget(const std::string& path);

// True when an existing file counts as read-only for this process. access()
// grants root everything; for root a file counts as read-only when nobody has
// the write bit, so a file made read-only behaves the same whoever runs the
// program.
bool isReadOnly(const std::string& path, const struct stat& st);

// The message of a Failure for something that is not a regular file.
inline constexpr const char* kNotRegular = "It is not a regular file (a pipe, a device or a socket)";

}  // namespace safefile
