// Replacing a whole file without ever destroying it first: the new bytes go to
// a temporary file beside it, are flushed to disk and renamed over the old one.
// Plain C++ over POSIX, shared by the settings file and the readme files.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

struct stat;

namespace safefile {

class Failure : public std::runtime_error {
public:
    enum class Stage { Create, Write };
    Failure(Stage stage, int error, const std::string& what) : std::runtime_error(what), stage(stage), error(error) {}
    Stage stage;  // the file could not be created, or writing it failed
    int error;    // errno
};

// Replaces the file at path with data. A symbolic link is followed and kept;
// the old file's permission bits (and, for root, its owner) are kept. On any
// failure the temporary file is removed and the old file stays as it was.
// With allowInPlace, a file that exists in a folder where no temporary file
// can be made is written in place instead (the one case where a failed write
// can leave it damaged).
void replace(const std::string& path, std::string_view data, bool allowInPlace = false);

// True when an existing file counts as read-only for this process. access()
// grants root everything; for root a file counts as read-only when nobody has
// the write bit, so a file made read-only behaves the same whoever runs the
// program.
bool isReadOnly(const std::string& path, const struct stat& st);

}  // namespace safefile
