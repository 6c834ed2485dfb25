// Whole-file read and safe whole-file write. Both raise platform::Error with a
// message naming the file when they fail.
#pragma once

#include <QString>
#include <string>
#include <string_view>

namespace platform {

// Reads every byte of a regular file. A folder, a device, a file without read
// right or one too big for memory raises an error naming the path.
std::string readWholeFile(const QString& path);

// Writes bytes as the whole content of the file. The original is never
// truncated first: the bytes go to a new file beside it, which then replaces
// it, keeping what the old file is (safefile.h). Where no new file can be
// made (a writable file in a read-only folder), the file is written in place
// after a whole copy of its old content is kept beside it or in the program's
// backup folder; when no copy can be made, the save is refused. A file that
// counts as read-only (for root: no write bit for anyone) and anything but a
// regular file are refused. When a write in place fails after its backup was
// made, the error names the backup.
void writeWholeFile(const QString& path, std::string_view bytes);

}  // namespace platform
