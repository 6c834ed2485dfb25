// An exclusive lock on a folder, taken by the writes of the settings file so
// that writers in several processes take turns. Each system has its own half
// (lock_posix.cpp: flock on the folder, or on a lock file of the user's own
// for a folder others can open).
#pragma once

#include <chrono>
#include <string>

namespace settings {

// Holds the lock on the folder of file for as long as it lives. A writer
// reads the file, changes it and puts a new file in its place; two writers
// at once would each start from the same old file, and the one that came
// last would bring back what the other had just written. The file itself
// cannot carry the lock, since each write puts a new file in its place.
//
// Where the folder cannot be opened or locked, the write goes ahead without
// the lock; where another process keeps it longer than wait, the lock is
// not taken and busy() tells. Where the only thing to lock is one that
// another user could hold too (a folder others can open, with no folder of
// this user's own for a lock file), nothing is locked and unguarded() tells:
// the write goes ahead, and the caller says so.
class FolderLock {
public:
    FolderLock(const std::string& file, std::chrono::milliseconds wait);
    ~FolderLock();
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

    bool busy() const { return busy_; }
    bool unguarded() const { return unguarded_; }

private:
    long long handle_ = -1;  // the system's handle of the open folder, -1 when none
    bool busy_ = false;
    std::string lockFile_;  // Windows: the lock file, removed again once no one holds it
    bool unguarded_ = false;
};

}  // namespace settings
