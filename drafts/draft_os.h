// The drafts' own calls to the system, one half for each (draft_posix.cpp,
// draft_win.cpp): reading and writing the files goes through the file layer.
#pragma once

#include <cstdint>
#include <ctime>
#include <string>
#include <string_view>
#include <vector>

namespace drafts::os {

struct FileInFolder {
    std::string name;
    std::int64_t modified = 0;  // nanoseconds since 1970
};

// The path of name in folder, with the system's separator.
std::string join(const std::string& folder, std::string_view name);

// The regular files in folder (a symbolic link is not one); none when it
// cannot be read.
std::vector<FileInFolder> filesIn(const std::string& folder);

// Whether anything (a file, a folder, a link) stands at path.
bool exists(const std::string& path);

// Removes the file at path, if it can.
void removeFile(const std::string& path);

// Removes the regular file at path unless a process holds it (a save under
// way holds its temporary file locked; on Windows, open). A link is not
// followed.
void removeUnlessHeld(const std::string& path);

// Makes (0600, a link not followed) or opens the lock file at path and holds
// it for this process until releaseLock; -1 when it cannot, or another
// process (or another lock of this one) holds it.
std::intptr_t holdLock(const std::string& path);
void releaseLock(std::intptr_t lock);
// Whether a process holds the lock file at path (holdLock); false when there
// is none.
bool lockHeld(const std::string& path);

// This process's id.
std::int64_t processId();

// A time in seconds since 1970 as the UTC calendar has it.
std::tm utcTime(std::int64_t seconds);

}  // namespace drafts::os
