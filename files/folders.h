// Folders made for this user alone: where the drafts, the backups and the
// settings' state are kept. A folder another user owns, or one others can
// write, is never used: they could read what is put there, or swap it for
// their own.
#pragma once

#include <string>

namespace files {

// Makes the folders missing on the way to folder, from the top down, each
// only for this user (mode 0700), as the XDG base directory rules ask. An
// existing folder is left as it is. False with errno set when folder does not
// exist afterwards, and (EPERM) when it is not a private folder
// (isPrivateFolder): nothing is to be written there.
bool makeFolders(const std::string& folder);

// Whether folder belongs to this user and no one else can write it (POSIX: a
// group that can write it is only the user's own private group). Windows:
// true for any folder.
bool isPrivateFolder(const std::string& folder);

// The sentence that says why folder is not used (makeFolders's EPERM).
std::string notPrivateReason(const std::string& folder);

}  // namespace files
