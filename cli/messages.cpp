/*
 * Turns the core's refusals and check's findings into the lines bunzora-cli prints on standard
 * error, and prints them. refusalText and exitOf map each core::Failure::Kind to a sentence and an
 * exit code. findingText reuses refusalText for a refused file and puts the name, and the line
 * when there is one, in front through about. printError puts the program's name in front and hands
 * the line to printLine, which escapes control characters before writing.
 */
#include "cli/messages.h"

#include "cli/os.h"
#include "cli/text.h"
#include "words/refusals.h"

namespace cli {

std::vector<std::string> Problems::lines() const
{
    std::vector<std::string> out = lines_;
    // add keeps only the first kShown lines, so the rest appear as a count: with 25 problems
    // added, the result is 20 lines and "and 5 more problem(s) not listed".
    if (count_ > lines_.size())
        out.push_back("and " + std::to_string(count_ - lines_.size()) + " more problem(s) not listed");
    return out;
}

std::string about(std::string_view name, std::string_view what)
{
    std::string s(name);
    s += ": ";
    s += what;
    return s;
}

std::string sentence(std::string text)
{
    // The raw byte is compared. "...(3)" ends in ')' (0x29) and "...kept in \"x\"" ends in '"'
    // (0x22), both below '.' (0x2E), so neither gets one. A final '.' is not doubled. A letter, or
    // any byte of a multibyte UTF-8 character (0x80 and up), gets one.
    if (!text.empty() && static_cast<unsigned char>(text.back()) > '.')
        text += '.';
    return text;
}

namespace {

using Kind = core::Failure::Kind;

}  // namespace

std::string refusalText(const core::Failure& refusal)
{
    switch (refusal.kind) {
    case Kind::Missing:
    case Kind::CannotOpen:
        return sentence("Cannot open file. " + words::refusalReason(refusal));
    case Kind::NoLine:
    case Kind::TooShort:
        return sentence("List index out of bounds (" + std::to_string(refusal.index) + ")");
    case Kind::NotSigned:
        // Returned as it stands, without sentence, so no '.' is appended.
        return "はBunzoraで作成されたものではありません。";
    case Kind::CannotCreate:
        return sentence("Cannot create file. " + words::refusalReason(refusal));
    // CannotWrite leaves the switch to share the lines below, which add where the old content is
    // kept when the refusal names a backup.
    case Kind::CannotWrite:
        break;
    }
    std::string text = "Write error on file. " + words::refusalReason(refusal);
    if (!refusal.backup.empty())
        text += ". Its old content is kept in \"" + core::displayName(refusal.backup) + "\"";
    return sentence(std::move(text));
}

std::string leftoverBackupText(const std::vector<std::string>& backups)
{
    // One backup is named in quotes; any other count is written as a number followed by the names
    // that words::backupNames gives.
    if (backups.size() == 1)
        return "an earlier save of this file was cut short; a copy of the content it had then is kept in \"" +
            core::displayName(backups[0]) + "\"";
    return std::to_string(backups.size()) +
        " earlier saves of this file were cut short; copies of the content it had then are kept in " +
        words::backupNames(backups);
}

Exit exitOf(core::Failure::Kind kind)
{
    switch (kind) {
    case Kind::Missing:
    case Kind::CannotOpen:
        return CannotOpen;
    case Kind::NoLine:
        return NoLine;
    case Kind::TooShort:
        return TooShort;
    case Kind::NotSigned:
        return NotSigned;
    case Kind::CannotCreate:
    case Kind::CannotWrite:
        return CannotWrite;
    }
    // Reached only by a value outside the kinds listed in the switch.
    return OutOfMemory;
}

std::string findingText(std::string_view name, const core::Finding& finding)
{
    using F = core::Finding::Kind;
    // Field numbers start at 1, so field 1 reads kFieldKeys[0].
    const auto key = [](int field) {
        return std::string(core::kFieldKeys[static_cast<std::size_t>(field - 1)]);
    };
    std::string what;
    switch (finding.kind) {
    case F::Refused: {
        // The index is copied so that NoLine and TooShort show it in "List index out of bounds
        // (N)".
        core::Failure refusal(finding.refusal, {});
        refusal.index = finding.index;
        what = refusalText(refusal);
        break;
    }
    case F::Nul:
        what = "byte " + std::to_string(finding.count) +
            " is NUL: the open command ignores it and everything after it";
        break;
    case F::LoneBreaks:
        what = std::to_string(finding.count) + " line(s) end with a lone CR or LF, not CR LF";
        break;
    case F::NoSeparator:
        what = "no separator line (64 \"-\") after at most nine header lines";
        break;
    case F::NotHeader:
        what = "not a header line: it does not start with a field's label";
        break;
    case F::OutOfOrder:
        what = "the header line of " + key(finding.field) + " comes after that of " + key(finding.other) +
            ": not in field order";
        break;
    case F::NoValue:
        what = "the header line of " + key(finding.field) +
            " has no value: Compose writes no line for an empty value";
        break;
    case F::EmptyAfterSignature:
        what = std::to_string(finding.count) +
            " empty line(s) after the signature line, which Compose writes last";
        break;
    }
    std::string line(name);
    // check numbers lines from 1, so a line of 0 means the finding has no line and the name stands
    // alone: "readme.txt: ..." rather than "readme.txt:3: ...".
    if (finding.line > 0) {
        line += ':';
        line += std::to_string(finding.line);
    }
    return about(line, what);
}

void printLine(std::string_view line) noexcept
{
    try {
        // A name or a value may hold control characters that a terminal
        // would act on.
        std::string s = escapeControls(line);
        s += '\n';
        os::writeStandardError(s);
    } catch (...) {
        // Nothing more can be said when standard error cannot take it.
    }
}

void printError(std::string_view line) noexcept
{
    try {
        // Building the prefixed string can throw when memory runs out. printLine cannot pass an
        // exception out, because its own catch takes them all.
        printLine(std::string(kProgram) + ": " + std::string(line));
    } catch (...) {
        // No memory for the line: nothing more can be said.
    }
}

}  // namespace cli
