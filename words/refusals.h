// The windows' words for the document core's refusals (core::Failure), the
// texts their boxes show, from one table (the reasons' words bunzora-cli's
// messages share). Plain C++ over UTF-8 text, without
// Qt, so the Windows build's tests check them too; fileio.h hands them to the
// boxes. The error box ends a message with a '.' where it needs one
// (boxes.h), so these texts do not.
#pragma once

#include "core/document.h"

#include <string>
#include <vector>

namespace words {

// The text of the box that tells of a refusal:
//   "Cannot open file \"NAME\". WHY"
//   "Cannot create file \"NAME\". WHY"
//   "Write error on file \"NAME\". WHY", with ". Its old content is kept in
//       \"BACKUP\"" when a backup was kept
//   "List index out of bounds (INDEX)"
//   "NAME\nはBunzoraで作成されたものではありません。" (the open command shows
//       it in a plain message box, not an error box)
// NAME and BACKUP as core::displayName shows a path; WHY the reason's words,
// or the system's own.
std::string refusalText(const core::Failure& refusal);

// WHY above: why the file was refused, as the sentence after "Cannot open
// file \"NAME\"." says it ("The file does not exist", "It is a folder", ...),
// or the system's own words. bunzora-cli says it after its own first
// sentence.
std::string refusalReason(const core::Failure& refusal);

// The text of the one box that tells, after a save, of the copies of the
// file's old content that earlier saves of it left behind (saves cut short
// while they wrote in place): "An earlier save of \"NAME\" was cut short. A
// copy of the content the file had then is kept in \"BACKUP\"", or for
// several "N earlier saves of \"NAME\" were cut short. Copies of the content
// the file had then are kept in \"B1\", \"B2\", \"B3\" and M more".
std::string leftoverBackupText(const std::string& path, const std::vector<std::string>& backups);

// The backups as both front ends list them: "\"B1\", \"B2\", \"B3\" and M
// more", the first three by name (as core::displayName shows a path), the
// rest counted.
std::string backupNames(const std::vector<std::string>& backups);

}  // namespace words
