// Replacing a whole file without ever destroying it first. Plain C++, shared
// by the settings file, the readme files and the drafts; safefile_posix.cpp
// and safefile_win.cpp are the two systems' halves.
//
// The usual way: the new bytes go to a new file beside the old one, are
// flushed to disk and renamed over it. What the file is survives: a symbolic
// link is followed (a link to a file that does not exist yet creates that
// file) and stays a link; the new file gets the old one's permission bits,
// owner, group, extended attributes and ACLs.
//
// Where a rename cannot keep what the file is (the user may not give a new
// file the old owner or group, or copy an attribute; the file has more than
// one name, a hard link; the folder refuses the rename, a sticky folder; the
// folder takes no new file at all), the file is written in place instead,
// and only after a whole copy of its old content (the backup) is on disk:
//   - the backup goes beside the file, or, where it cannot be made there (a
//     read-only folder, a full disk), into the fallback folder the caller
//     gives (the program's backup folder, see location.h);
//   - it is written under a temporary name, flushed, and only then renamed to
//     "<name>.<16 hex digits>.bak" beside the file, or
//     "<name>.<16 hex digits of the file's full path>.<16 hex digits>.bak" in
//     the fallback folder, where the copies of every file meet: a file under
//     a backup's name is always a whole copy, and always of that one file;
//   - the new length is reserved before the first byte of the file changes,
//     so a full disk is found while the old content is still whole (and the
//     save then fails with the file untouched);
//   - the backup is removed once the write succeeded; when the write failed,
//     the old content is copied back from it and the file cut to its old
//     length, and the backup is removed once that is on disk (the failure
//     then names no backup: the file is as it was); only when even that
//     fails is the backup kept and named in the failure;
//   - when no copy can be made anywhere, the save is refused and the file is
//     left as it was.
// Anything but a regular file (a pipe, a device, a socket) is refused.
//
// Temporary files are ".<name>.<16 hex digits>.tmp" and locked while a save
// uses them. On Linux the new content of a rename is written into an unnamed
// file (O_TMPFILE) that gets its name only just before the rename. Every
// temporary file is made for this user only (0600) and gets the rights the
// file is to have only once its content is written and flushed: on a file
// system without unnamed files (NFS, CIFS, FUSE) the file shows under its
// name meanwhile, and nobody else may read it there. Where a file already
// has the length it is to have, it is not truncated (FAT through FUSE
// refuses even that). Every save
// removes the temporary files of earlier saves of the same file that no save
// holds any more (what a killed save left behind).
#pragma once

#include "files/files.h"

#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

struct stat;

namespace files::safe {

// A save that failed, as data: the stage it failed at, why (the system's
// reason, something that is not a regular file, no place for a copy of the
// old content, or on Windows a file another program holds), and where the
// old content is kept. what() says it in the settings store's words.
class Failure : public std::runtime_error {
public:
    enum class Stage { Create, Write };
    Failure(Stage stage, files::Reason reason, int error, std::string system, std::string backup = {});
    Stage stage;           // the file could not be created (nothing changed), or writing it failed
    files::Reason reason;  // System, NotRegular, NoBackup or InUse
    int error;             // errno
    std::string system;    // the system's own reason (System, NoBackup), or empty
    std::string backup;    // where the old content is kept after a failed write in place, or empty
};

using files::Stamp;
using files::stampOf;

struct Options {
    // Where the backup of a write in place goes when it cannot be made beside
    // the file; made (mode 0700) when missing. Empty: beside the file only.
    std::string backupFolder;
    // POSIX: the permission bits of the file a rename puts in place, new or
    // not (the drafts are 0600, for their user only); -1: a new file's come
    // from the umask and a replaced file keeps its own. A file written in
    // place keeps its own either way.
    int mode = -1;
    // Whether a symbolic link at the path is followed to the file it names
    // (the readme and settings files), or replaced by the new file itself
    // (the drafts, in a folder that is the program's own). Windows follows
    // a link either way.
    bool followLinks = true;
    // POSIX: follow only links this user owns (the settings file, whose
    // folder others may share); another's link is refused (EACCES).
    bool ownLinksOnly = false;
    // When given, set to the backups that earlier saves of the same file
    // left behind (a save killed while it wrote in place, or one whose old
    // content could not be put back), beside the file and in backupFolder:
    // this user's own files under the file's backup names, sorted.
    std::vector<std::string>* leftovers = nullptr;
    // Refuses to replace an existing file that counts as read-only
    // (Reason::ReadOnly): a readme its author protected is not saved over.
    // The checks of what is at the path are made here, once, on the file a
    // link leads to.
    bool refuseReadOnly = false;
};

// How many backups of one file, in one folder, earlier saves may leave
// before a write in place is refused: a file whose saves fail again and
// again does not pile up copies without bound, and none is removed that may
// hold the only copy of what was there. The refusal names them (the first
// kKeptBackups, and how many more).
inline constexpr std::size_t kKeptBackups = 3;
// That refusal (Create, NoBackup), made by both systems' halves: kept are
// the backups found, in any order.
Failure tooManyBackups(std::vector<std::string> kept);

// Replaces the file at path with data, as described above, and returns the
// stamp of the file written. On any failure the old file stays as it was,
// except after a failed write in place, where the backup named in the
// failure holds it.
Stamp replace(const std::string& path, std::string_view data, const Options& options = {});

// The file that a save to path writes: path itself, or the end of its chain
// of symbolic links, which need not exist. Throws Failure (Create) for a
// chain that loops or a link that cannot be read, and (EACCES) for a link
// that is not followed: on POSIX, one in a sticky folder that others can
// write whose owner is neither this user nor the folder's (the kernel's
// rule for protected symbolic links, applied here since the links are read
// here), and with ownLinksOnly any link this user does not own.
std::string resolveTarget(const std::string& path, bool ownLinksOnly = false);

// True when an existing file counts as read-only for this process. access()
// grants root everything; for root a file counts as read-only when nobody has
// the write bit, so a file made read-only behaves the same whoever runs the
// program.
bool isReadOnly(const std::string& path, const struct stat& st);

// Failure::what() for something that is not a regular file.
inline constexpr const char* kNotRegular = "It is not a regular file (a pipe, a device or a socket)";

// The start of Failure::what() for a save refused because no copy of the old
// content could be made; the system's reason follows.
inline constexpr const char* kNoBackup = "The file was left unchanged, because no copy of its old content "
                                         "could be made before writing it in place";

// Failure::what() for a file another program holds (Windows).
inline constexpr const char* kInUse =
    "The file is in use by another program, which does not let it be replaced; close it there and save again";

// For tests that make the system fail: every step of a save that the system
// can refuse (creating, writing, flushing, renaming a file, reserving space,
// reading a backup back) counts as one. failStep(n, err) makes the n-th step
// from now (0 the next one) fail with err, and with onward every later step
// too (a disk that went away); failStep(-1, 0) turns that off. stepsTaken()
// counts the steps since the last failStep. Not for concurrent saves.
namespace faults {
void failStep(long n, int err, bool onward = false);
long stepsTaken();
}  // namespace faults

}  // namespace files::safe
