// The windows' side of the document's file operations (core/document.h):
// paths between Qt's strings and the system's bytes, and the core's refusals
// as bridge::Error, whose message the error box shows, in the windows'
// words (refusals.h).
#pragma once

#include "platform/nativepath.h"

#include "core/document.h"

#include <QString>
#include <QStringList>
#include <optional>
#include <string>
#include <string_view>

namespace bridge {

// A path as the system's bytes, as text for a dialog or a message: its UTF-8
// as it is, other bytes as \xNN (core::displayName).
QString displayPath(const std::string& nativePath);

// The open command's read (core::openReadme). A refusal raises
// bridge::Error with its words, except that a file not made by Bunzora
// is answered with the text of the plain message box the open command
// shows instead, in notSigned, and no document; and a file which is UTF-8 or
// UTF-16 text reading as a readme once converted gives no document, no
// notSigned and its encoding in other (else other is Shift-JIS): the caller
// asks the author whether to convert it, then opens it with openConverted().
std::optional<core::Document> openReadme(const std::string& nativePath, QString& notSigned,
                                         core::Encoding& other);
// The converted open (core::openConverted), its refusals as openReadme's.
std::optional<core::Document> openConverted(const std::string& nativePath, QString& notSigned);

// The save command's write (core::saveFile): never truncates the original
// first; a failure raises bridge::Error naming the file (and the backup of
// its old content, when one was kept). Returns the text of the one box that
// names the copies earlier saves of the file left behind
// (leftoverBackupText), or nothing; the save shows it.
std::optional<QString> writeWholeFile(const QString& path, std::string_view bytes);

}  // namespace bridge
