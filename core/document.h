// The document's operations that the windows and bunzora-cli share, once:
// open a readme file into the nine field values and the explanation (with
// every refusal as data), the create command's signature step and Compose,
// the safe save, check, the date text and the field limit. Plain C++ over
// byte strings: the front ends convert their text with the codec, and word
// what is thrown or found here each from its own table.
//
// Paths are native byte strings, exactly as the system gives them (argv, a
// dropped file's address, a dialog): a name that is not UTF-8 (an archive
// from Windows often carries Shift-JIS names) opens like any other.
// displayName() turns one into UTF-8 text for a message.
#pragma once

#include "files/files.h"
#include "readme/readme.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <optional>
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
// another file. Control characters, which would break a message's lines or
// hide a part of it, are written as bunzora-cli writes them: a C0 control or
// DEL as \xnn, a C1 control as \u00nn (lower-case hex), so a name with a
// line break stays on one line in the windows' boxes too.
std::string displayName(std::string_view nativePath);

// ---- refusals ----------------------------------------------------------------

// What text a file holds: Shift-JIS bytes (a readme as it stands), or Unicode
// text that another editor wrote and that the open can convert.
enum class Encoding { ShiftJis, Utf8, Utf8WithMark, Utf16LE, Utf16BE };
// "UTF-8", "UTF-8 (BOM)", "UTF-16LE", "UTF-16BE"; "Shift-JIS".
std::string_view encodingName(Encoding encoding);

// A refusal, as data: what it is and the facts each front end words its
// message from (the windows as their boxes say it, platform/refusals.h;
// bunzora-cli from its own table). Nothing here is a sentence.
class Failure : public std::exception {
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
    using Reason = files::Reason;

    Failure(Kind kind, std::string path, Reason reason = Reason::System, std::string system = {})
        : kind(kind), path(std::move(path)), reason(reason), system(std::move(system))
    { }

    Kind kind;
    std::string path;    // the file (native bytes; displayName() for a message), or empty
    Reason reason;       // why, for the kinds about a file (Missing, CannotOpen, CannotCreate, CannotWrite)
    std::string system;  // the system's own reason (strerror, FormatMessage) where reason needs one
    int index = 0;       // NoLine, TooShort: Read's line index
    std::string backup;  // CannotWrite: the native path of the old content's backup, or empty
    // open: not ShiftJis when the file is valid Unicode text in this encoding
    // that reads as a readme once converted (openConverted opens it).
    Encoding encoding = Encoding::ShiftJis;

    // For a log or a debugger only: the front ends word a refusal from the
    // fields above.
    const char* what() const noexcept override { return "core::Failure"; }
};

// The open command's refusal of path, for why the file layer could not read
// it: Missing when there is nothing by that name, CannotOpen otherwise.
Failure cannotOpen(const std::string& path, const files::Failure& why);

// ---- open --------------------------------------------------------------------

// The largest file the open reads, in the windows as in bunzora-cli: a
// readme text is a few kilobytes, and this bound keeps what an open holds in
// memory to a few hundred megabytes whatever it is given.
inline constexpr std::uint64_t kLargestFile = std::uint64_t(64) << 20;

// Every byte of a regular file, read with the file layer's checks
// (files/files.h). Throws Failure (Missing or CannotOpen); a symbolic link
// that loops or a folder that cannot be searched gives the system's own
// reason; a file larger than kLargestFile is refused (TooBig) before a byte
// of it is read.
std::string readWholeFile(const std::string& path);

// A readme as the windows hold it: the nine header values and the
// explanation, as Shift-JIS bytes (the explanation's lines joined with CR LF).
struct Document {
    readme::FieldValues values;
    std::string explanation;
};

// Read's answer, or its refusal as a Failure (NoLine or TooShort with Read's
// index, NotSigned) naming path.
Document documentOf(readme::ReadResult&& result, const std::string& path = {});

// The open command: readWholeFile, then Read, all or nothing. A refusal of a
// file that is UTF-8 or UTF-16 text reading as a readme once converted says
// so in Failure::encoding.
Document openReadme(const std::string& path);

// Bytes Read refused, when they are Unicode text: valid UTF-8 with at least
// one byte above 7F (pure ASCII is Shift-JIS too and stays as it is), with or
// without a byte-order mark, or UTF-16 with its mark. The text is converted
// to Shift-JIS bytes by the codec: a character Shift-JIS cannot hold becomes
// what the codec writes for it. Nothing for any other bytes.
struct Converted {
    Encoding encoding;
    std::string bytes;
};
std::optional<Converted> convertFromUnicode(std::string_view bytes);
// Sets refusal.encoding when the refused bytes convert and then read as a
// readme.
void noteOtherEncoding(Failure& refusal, std::string_view bytes);

// The open of a file the author agreed to convert: readWholeFile, the
// conversion, then Read, all or nothing. Throws the refusal openReadme would
// for a file that does not convert or does not read as a readme then.
Document openConverted(const std::string& path);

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
// (CannotCreate or CannotWrite); after a failed write in place
// Failure::backup names the backup. A write in place keeps the old content
// beside the file, or in backupFolder when it cannot (empty: beside the file
// only, else the save is refused). Returns the backups of the file that
// earlier saves left behind (a save killed while it wrote in place), for
// the user to be told: the save does not remove them.
std::vector<std::string> saveFile(const std::string& path, std::string_view bytes,
                                  const std::string& backupFolder = {});

// ---- check ---------------------------------------------------------------------

// One thing that keeps bytes from being a readme as Compose writes it.
struct Finding {
    enum class Kind {
        Refused,              // Read refuses the bytes: refusal (NoLine, TooShort, NotSigned) and index
        Nul,                  // a NUL byte, the count-th: the open command ignores it and all after it
        LoneBreaks,           // count lines end with a lone CR or LF, the first of them at line
        NoSeparator,          // no separator line after at most nine header lines
        NotHeader,            // line starts with no field's label
        OutOfOrder,           // line is the header line of field, after that of other
        NoValue,              // line is the header line of field, without a value
        EmptyAfterSignature,  // count empty lines after the signature line, the first at line
    };
    Kind kind;
    std::size_t line = 0;   // the line (from 1), or 0 for a finding about the whole text
    std::size_t count = 0;  // LoneBreaks, EmptyAfterSignature: how many lines; Nul: the byte (from 1)
    int field = 0;          // OutOfOrder, NoValue: the field's number (1 to 9)
    int other = 0;          // OutOfOrder: the field whose header line came before
    Failure::Kind refusal = Failure::Kind::NoLine;  // Refused: Read's refusal
    int index = 0;                                  // Refused: Read's index (NoLine, TooShort)
};

// What keeps bytes from being a readme as Compose writes it: Read's refusal,
// a NUL byte, lone CR or LF line breaks, header lines out of place or without
// a value, no separator line, empty lines after the signature line, in that
// order. Empty when none.
std::vector<Finding> check(std::string_view bytes);

// ---- the date ------------------------------------------------------------------

// yyyy/mm/dd with '/' itself, whatever the regional settings say.
std::string dateText(int year, int month, int day);
// Today's date by the local clock, as dateText.
std::string todayText();

}  // namespace core
