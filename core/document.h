// The document's operations that the windows and bunzora-cli share, once:
// open a readme file into the nine field values and the explanation (with
// every refusal and its message), the create command's signature step and
// Compose, the safe save, check, the date text, the field limit, and the
// message texts. Plain C++ over byte strings: the front ends convert their
// text with the codec and show what is thrown here.
//
// Paths are native byte strings, exactly as the system gives them (argv, a
// dropped file's address, a dialog): a name that is not UTF-8 (an archive
// from Windows often carries Shift-JIS names) opens like any other.
// displayName() turns one into UTF-8 text for a message.
//
// Every text here (messages, findings) is UTF-8.
#pragma once

#include "readme.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace core {

// The bytes a field of the main window takes when typed (Shift-JIS bytes).
inline constexpr std::size_t kFieldMaxBytes = 46;

// The names of the nine fields in header-line order, as bunzora-cli's options
// and JSON keys and check's findings call them.
inline constexpr std::array<std::string_view, readme::kFieldCount> kFieldKeys = {
    "name", "version", "copyright", "purpose", "environment", "updated", "extraction", "kind", "development"};

// A name for messages: the path's bytes where they are UTF-8, and every byte
// that is not part of a well-formed UTF-8 sequence as \xNN (upper-case hex),
// so a Shift-JIS name reads e.g. "\x83\x41.txt" and is never mistaken for
// another file.
std::string displayName(std::string_view nativePath);

// ---- failures -------------------------------------------------------------

class Failure : public std::runtime_error {
public:
    enum class Kind {
        Missing,       // open: the file does not exist
        CannotOpen,    // open: a folder, not a regular file, no read right, too big, a read error
        NoLine,        // Read found no line (index -1)
        TooShort,      // Read ran out of lines (index says which)
        NotSigned,     // the file was not made by Bunzora
        CannotCreate,  // save: the file could not be made (or is a folder, read-only, not regular)
        CannotWrite,   // save: writing failed (backup says where the old content is, if kept)
    };
    Failure(Kind kind, const std::string& message, std::string backup = {})
        : std::runtime_error(message), kind(kind), backup(std::move(backup))
    { }
    Kind kind;
    std::string backup;  // native path of the old content's backup after a failed save, or empty
};

// ---- message texts ----------------------------------------------------------

// "Cannot open file \"NAME\". WHY"
std::string cannotOpenMessage(std::string_view name, std::string_view why);
// "Cannot create file \"NAME\". WHY"
std::string cannotCreateMessage(std::string_view name, std::string_view why);
// "Write error on file \"NAME\". WHY", with ". Its old content is kept in
// \"BACKUP\"" when a backup was kept.
std::string writeErrorMessage(std::string_view name, std::string_view why, std::string_view backupName = {});
// "List index out of bounds (INDEX)"
std::string listIndexMessage(int index);
// "NAME\nはBunzoraで作成されたものではありません。" (the open command shows it
// in a plain message box, not an error box).
std::string notSignedMessage(std::string_view name);
// The default error box's text for a message: a '.' is added when the last
// byte sorts after '.'.
std::string errorBoxText(std::string message);

// ---- open --------------------------------------------------------------------

// Every byte of a regular file. Throws Failure (Missing or CannotOpen) with
// the open command's message naming displayName(path); a symbolic link that
// loops or a folder that cannot be searched gives the system's own reason.
std::string readWholeFile(const std::string& path);

// A regular file open for reading, a piece at a time, with readWholeFile's
// checks and messages (readWholeFile reads through one): bunzora-cli reads a
// long explanation this way and never holds all of it at once.
class InputFile {
public:
    // Throws Failure (Missing or CannotOpen) as readWholeFile does.
    explicit InputFile(const std::string& path);
    ~InputFile();
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;

    // The size the system gave when the file was opened (it may change).
    std::uint64_t size() const { return size_; }
    // Reads at most n bytes into to; 0 at the end of the file. Throws
    // Failure (CannotOpen) with the system's reason.
    std::size_t read(char* to, std::size_t n);

private:
    std::string path_;
    std::intptr_t handle_ = -1;  // a file descriptor, or a HANDLE on Windows
    std::uint64_t size_ = 0;
};

// A readme as the windows hold it: the nine header values and the
// explanation, as Shift-JIS bytes (the explanation's lines joined with CR LF).
struct Document {
    readme::FieldValues values;
    std::string explanation;
};

// Read's answer, or its refusal as a Failure (NoLine, TooShort: the list
// index message; NotSigned: notSignedMessage(name)).
Document documentOf(readme::ReadResult&& result, std::string_view name);

// The open command: readWholeFile, then Read, all or nothing.
Document openReadme(const std::string& path);

// ---- create ------------------------------------------------------------------

// The create command on bytes: the signature step appends to explanation
// what makes its last logical line the signature line (the window adds the
// same to its box), then Compose gives the readme text.
std::string createReadme(const readme::FieldValues& values, std::string& explanation);

// The same text for an explanation that comes a piece at a time (bunzora-cli
// converts a long one piece by piece): the header, the pieces appended as
// they come, then the signature step when it is finished. room is the
// explanation's expected size in bytes, reserved at once.
class ReadmeText {
public:
    ReadmeText(const readme::FieldValues& values, std::size_t room);
    void appendExplanation(std::string_view bytes) { text_.append(bytes); }
    // The signature step on the explanation as appended, then the whole text.
    std::string finish() &&;

private:
    std::string text_;
    std::size_t explanationStart_;
};

// ---- save ----------------------------------------------------------------------

// Writes bytes as the whole content of the file, never truncating the
// original first (settings/safefile.h): a folder, a file that counts as
// read-only and anything but a regular file are refused; a writable file in
// a folder that takes no new file is written in place. Throws Failure
// (CannotCreate or CannotWrite) with the save command's message; after a
// failed write in place the message and Failure::backup name the backup.
// A write in place keeps the old content beside the file, or in backupFolder
// when it cannot (empty: beside the file only, else the save is refused).
void saveFile(const std::string& path, std::string_view bytes, const std::string& backupFolder = {});
// Why a save to path is refused before anything is written (a folder, not a
// regular file, a file that counts as read-only), or nullptr. The system's
// half: document.cpp for POSIX, document_win.cpp for Windows.
const char* refusalBeforeSave(const std::string& path);

// ---- check ---------------------------------------------------------------------

// What keeps bytes from being a readme as Compose writes it, one finding a
// line, each starting "NAME: " or "NAME:LINE: ": Read's refusal, a NUL byte,
// lone CR or LF line breaks, header lines out of place or without a value,
// no separator line, empty lines after the signature line. Empty when none.
std::vector<std::string> check(std::string_view name, std::string_view bytes);

// ---- the date ------------------------------------------------------------------

// yyyy/mm/dd with '/' itself, whatever the regional settings say.
std::string dateText(int year, int month, int day);
// Today's date by the local clock, as dateText.
std::string todayText();

}  // namespace core
