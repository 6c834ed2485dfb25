// Input and output of bunzora-cli: files read and replaced with the same
// rules and messages as the windows' open and save commands, UTF-8 text in,
// bytes out.
#pragma once

#include "exitcodes.h"

#include <QString>
#include <string>
#include <string_view>

namespace cli {

// Ends a command: the exit code and the message for standard error.
struct Failure {
    Exit exit;
    QString message;
};

// A path from the command line as the user wrote it, for messages.
QString displayPath(const std::string& nativePath);

// The default error box's text for a message: a '.' is added when the last
// character sorts after '.'.
QString errorBoxText(const QString& message);

// Every byte of a regular file, with the open command's checks and messages.
// Throws Failure{CannotOpen, the message the window's error box shows}.
std::string readWholeFile(const std::string& nativePath);
// The text of a UTF-8 file, with the same checks and messages as
// readWholeFile, and decodeUtf8's.
QString readUtf8File(const std::string& nativePath, const QString& what);
// Every byte of standard input.
std::string readStandardInput();

// UTF-8 bytes as text. A byte-order mark at the start is dropped. Bytes that
// are not UTF-8 throw Failure{NotUtf8} naming what and the line and column of
// the first bad byte.
QString decodeUtf8(std::string_view bytes, const QString& what);

// Writes bytes to standard output, all of them; throws Failure{CannotWrite}.
void writeStandardOutput(std::string_view bytes);
// Replaces a file as the save command does: never truncated first, a folder
// or a read-only file refused, the old file whole when anything fails.
void replaceFile(const std::string& nativePath, std::string_view bytes);

// Writes a line (UTF-8, LF added) to standard error.
void printError(const QString& line);

}  // namespace cli
