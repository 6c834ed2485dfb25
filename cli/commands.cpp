#include "cli/commands.h"

#include "cli/fields.h"
#include "cli/messages.h"
#include "cli/os.h"
#include "cli/text.h"
#include "core/document.h"
#include "exeinfo/exefields.h"
#include "exeinfo/exeinfo.h"
#include "files/files.h"
#include "settings/location.h"
#include "sjis/sjis.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <optional>
#include <vector>

namespace cli {
namespace {

constexpr char16_t kNul = 0;
constexpr char16_t kEscapedNul = sjis::kEscapeBase;  // a NUL byte

std::string nameOf(const std::string& path)
{
    return path == kStandardStream ? "standard input" : core::displayName(path);
}

// The refusal of a command's file, with its exit code: "FILE: what".
Failure refused(const std::string& name, const core::Failure& refusal)
{
    return Failure{exitOf(refusal.kind), about(name, refusalText(refusal))};
}

// The line after a refusal of a file that is UTF-8 or UTF-16 text reading as
// a readme once converted; empty for any other file.
std::string otherEncodingNote(const std::string& name, core::Encoding encoding)
{
    if (encoding == core::Encoding::ShiftJis)
        return {};
    return about(name,
                 "the text is " + std::string(core::encodingName(encoding)) +
                     ", not Shift-JIS; it reads as a readme once converted: "
                     "\"bunzora-cli read --from-unicode\" reads it");
}

// An input file named on the command line, or standard input for "-", read
// a piece at a time with the open command's checks and refusals, and no
// more than kInputLimit bytes of it.
class Input {
public:
    explicit Input(const std::string& path) : path_(path), name_(nameOf(path))
    {
        if (path == kStandardStream)
            return;
        // Refused before it is read.
        if (const auto size = os::fileSize(path); size && *size > kInputLimit)
            throw tooLarge();
        try {
            file_.emplace(path);
        } catch (const files::Failure& f) {
            throw cannotOpen(f);
        }
    }

    const std::string& name() const { return name_; }
    // The size of a file as it was opened; 0 for standard input.
    std::size_t expectedSize() const { return file_ ? std::size_t(file_->size()) : 0; }

    // Reads at most n bytes into to; 0 at the end.
    std::size_t read(char* to, std::size_t n)
    {
        std::size_t got = 0;
        if (file_) {
            try {
                got = file_->read(to, n);
            } catch (const files::Failure& f) {
                throw cannotOpen(f);
            }
        } else {
            try {
                got = os::readStandardInput(to, n);
            } catch (const os::ReadError& e) {
                throw Failure{CannotOpen, about(name_, sentence(std::string("Cannot read. ") + e.what()))};
            }
        }
        read_ += got;
        if (read_ > kInputLimit)
            throw tooLarge();
        return got;
    }

private:
    Failure tooLarge() const
    {
        return Failure{
            TooLarge,
            about(name_,
                  "larger than " + std::to_string(kInputLimit >> 20) + " MiB, the most bunzora-cli reads")};
    }
    Failure cannotOpen(const files::Failure& f) const { return refused(name_, core::cannotOpen(path_, f)); }

    std::string path_;
    std::string name_;
    std::optional<files::InputFile> file_;
    std::size_t read_ = 0;
};

// Every byte of an input (Input above), read as every whole file is
// (files::readAll). One byte past the limit is enough to refuse it.
std::string readInput(const std::string& path)
{
    Input input(path);
    return files::readAll([&](char* to, std::size_t n) { return input.read(to, n); },
                          std::min<std::size_t>(input.expectedSize(), kInputLimit + 1));
}

// UTF-8 bytes as UTF-16, without a byte-order mark at the start.
std::u16string decodeUtf8(std::string_view bytes, std::string_view name)
{
    if (bytes.starts_with("\xEF\xBB\xBF"))
        bytes.remove_prefix(3);
    std::u16string text;
    if (const auto bad = appendUtf16(bytes, text))
        throw Failure{NotUtf8, about(name, notUtf8(bytes, *bad))};
    return text;
}

bool isLineBreak(char32_t c)
{
    return c == '\n' || c == '\r' || c == 0x2028 || c == 0x2029;
}

// True when the codec has no code for c and would write "?" for it.
bool hasNoCode(char32_t c)
{
    if (c > 0xFFFF || (c >= 0xD800 && c <= 0xDFFF))
        return true;
    if (c < 0x80 || sjis::isEscape(char16_t(c)))
        return false;
    const char16_t u = char16_t(c);
    return sjis::encode(std::u16string_view(&u, 1)) == "?";
}

std::string hexByte(unsigned char b)
{
    static const char* const hex = "0123456789ABCDEF";
    return std::string("0x") + hex[b >> 4] + hex[b & 0xF];
}

// Why the escape at text[i] (U+F700 | byte, which stands for the byte) would
// not read back as itself once written, or empty when it would: the byte is a
// character on its own, or it is a lead byte that pairs with the first byte
// of what follows into one character (U+F781 then "@" is 81 40, read back
// as U+3000).
std::string escapeProblem(std::u16string_view text, std::size_t i)
{
    const char16_t c = text[i];
    const char byte = char(c & 0xFF);
    const std::u16string alone = sjis::decode(std::string_view(&byte, 1));
    if (alone.size() != 1 || alone[0] != c) {
        const std::string as = isLineBreak(alone[0]) ? "a line break" : describe(alone[0]);
        return describe(c) + " stands for the byte " + hexByte(byte) + ", which reads back as " + as;
    }
    if (i + 1 >= text.size())
        return {};
    // This and the next character (a surrogate pair whole) as they are
    // written: the codec may write the next one with another of its codes
    // so that it does not pair.
    const std::size_t take = (i + 2 < text.size() && text[i + 1] >= 0xD800 && text[i + 1] <= 0xDBFF) ? 3 : 2;
    const std::string written = sjis::encode(text.substr(i, take));
    if (written.size() < 2)
        return {};
    const std::u16string pair = sjis::decode(std::string_view(written).substr(0, 2));
    if (pair.size() == 1)
        return describe(c) + " stands for the byte " + hexByte(byte) +
            ", which reads back with the next byte (" + hexByte(static_cast<unsigned char>(written[1])) +
            ") as " + describe(pair[0]);
    return {};
}

// What checkText learns of a text in one pass, written so that the compiler
// looks at many characters at once: whether it holds a NUL (or the escape
// for a NUL byte), and how many line breaks it holds as checkText counts
// them: LF, CR LF, a lone CR, U+2028 and U+2029.
struct Scan {
    bool nul = false;
    std::size_t breaks = 0;
};

Scan scan(std::u16string_view text)
{
    // Every LF, CR, U+2028 and U+2029, less each CR LF pair, which is one
    // line break; the pairs are looked for only when there is a CR.
    std::size_t nuls = 0;
    std::size_t breaks = 0;
    std::size_t crs = 0;
    for (const char16_t c : text) {
        nuls += std::size_t((c == kNul) | (c == kEscapedNul));
        breaks += std::size_t((c == u'\n') | ((c & 0xFFFE) == 0x2028));
        crs += std::size_t(c == u'\r');
    }
    breaks += crs;
    if (crs > 0) {
        for (std::size_t i = 1; i < text.size(); ++i)
            breaks -= std::size_t((text[i - 1] == u'\r') & (text[i] == u'\n'));
    }
    return {nuls > 0, breaks};
}

// Checks one value before anything is written, listing each problem with
// its place; returns how many characters have no code. line is the number
// of the line the text starts (a piece of a longer text, cut right after a
// line break, starts one), and becomes the number of the line after it.
std::size_t checkText(std::u16string_view text, const std::string& source, bool oneLine, bool fit,
                      Problems& problems, std::size_t& line)
{
    const Scan seen = scan(text);
    constexpr char16_t breaks[] = {u'\n', u'\r', 0x2028, 0x2029, sjis::kLoneLF, sjis::kLoneCR};
    const bool hasBreak =
        oneLine && text.find_first_of(std::u16string_view(breaks, std::size(breaks))) != text.npos;
    if (!seen.nul && !hasBreak && sjis::fitsUnchanged(text)) {
        line += seen.breaks;
        return 0;  // the usual case, found without looking at each character
    }

    std::size_t noCode = 0;
    std::size_t column = 1;
    bool breakReported = false;
    const auto place = [&] {
        return source + ": line " + std::to_string(line) + ", column " + std::to_string(column) + ": ";
    };
    for (std::size_t i = 0; i < text.size(); ++i) {
        char32_t c = text[i];
        std::size_t units = 1;
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
            text[i + 1] <= 0xDFFF) {
            c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            units = 2;
        }
        const bool lineBreak = isLineBreak(c);
        if (oneLine && !breakReported && (lineBreak || c == sjis::kLoneLF || c == sjis::kLoneCR)) {
            problems.add(place() + "a line break; a header value is one line");
            breakReported = true;
        } else if (c == kNul || c == kEscapedNul) {
            problems.add(place() + describe(c) + " (NUL) would end the readme text where it is read");
        } else if (sjis::isEscape(char16_t(c))) {
            if (const std::string why = escapeProblem(text, i); !why.empty())
                problems.add(place() + why);
        } else if (lineBreak) {
            // Written as CR LF in an explanation (a field has said so above).
        } else if (hasNoCode(c)) {
            ++noCode;
            if (!fit)
                problems.add(place() + describe(c) + " has no Shift-JIS code");
        }
        i += units - 1;
        if (lineBreak) {
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
                ++i;
            ++line;
            column = 1;
        } else {
            ++column;
        }
    }
    return noCode;
}

// What the text form of read shows for a value: bytes that are not
// Shift-JIS characters as \xNN.
std::string shown(std::u16string_view text)
{
    std::string out;
    out.reserve(text.size());
    std::size_t from = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (!sjis::isEscape(text[i]))
            continue;
        out += toUtf8(text.substr(from, i - from));
        out += "\\x" + hexByte(static_cast<unsigned char>(text[i] & 0xFF)).substr(2);
        from = i + 1;
    }
    out += toUtf8(text.substr(from));
    return out;
}

void writeOutput(std::string_view bytes)
{
    try {
        os::writeStandardOutput(bytes);
    } catch (const os::WriteError& e) {
        throw Failure{CannotWrite,
                      about("standard output", sentence(std::string("Write error. ") + e.what()))};
    }
}

// Read's answer for the bytes of a file, or its refusal with the open
// command's words and exit code.
core::Document openDocument(const std::string& path, const std::string& name, const std::string& bytes)
{
    try {
        return core::documentOf(readme::read(bytes), path);
    } catch (const core::Failure& f) {
        core::Failure named = f;
        core::noteOtherEncoding(named, bytes);
        Failure failure = refused(name, named);
        if (const std::string note = otherEncodingNote(name, named.encoding); !note.empty())
            failure.lines.push_back(note);
        throw failure;
    }
}

// The same for read --from-unicode: a file of UTF-8 or UTF-16 text is converted
// to Shift-JIS by the codec first (a character without a Shift-JIS code
// becomes what the windows would show for it); other bytes are read as they
// are.
core::Document openConvertedDocument(const std::string& path, const std::string& name,
                                     const std::string& bytes)
{
    std::optional<core::Converted> converted = core::convertFromUnicode(bytes);
    if (!converted)
        return openDocument(path, name, bytes);
    try {
        return core::documentOf(readme::read(converted->bytes), path);
    } catch (const core::Failure& f) {
        throw refused(name, f);
    }
}

// Reads the explanation from input, checks it and converts it a piece at a
// time into readme, without ever holding the whole text as UTF-16: a piece
// is about kPiece bytes and ends right after a line break, so no character,
// CR LF pair or escape's next character is cut, and the codec writes the
// pieces as it would the whole (a line longer than a piece makes a longer
// piece). Problems go to problems with their places in the whole text, and
// once there is one nothing more is converted; returns how many characters
// have no code. A byte-order mark at the start is dropped.
std::size_t convertExplanation(Input& input, bool fit, core::ReadmeText& readme, Problems& problems)
{
    constexpr std::size_t kPiece = 16384;  // small enough to stay in the cache as UTF-16
    std::string buffer;
    std::size_t have = 0;  // bytes in buffer not yet converted
    std::size_t want = kPiece;
    bool end = false;
    bool first = true;
    std::size_t line = 1;        // the first line of the next piece, as checkText counts lines
    std::size_t separators = 0;  // U+2028 and U+2029 so far, which notUtf8 does not count
    std::u16string units;
    std::size_t noCode = 0;
    for (;;) {
        while (!end && have < want) {
            if (buffer.size() < want + kPiece)
                buffer.resize(want + kPiece);
            const std::size_t n = input.read(buffer.data() + have, buffer.size() - have);
            end = n == 0;
            have += n;
        }
        if (first && std::string_view(buffer.data(), have).starts_with("\xEF\xBB\xBF")) {
            std::memmove(buffer.data(), buffer.data() + 3, have - 3);
            have -= 3;
        }
        first = false;
        std::size_t cut = have;
        if (!end) {
            const std::size_t lastBreak = std::string_view(buffer.data(), have).rfind('\n');
            if (lastBreak == std::string_view::npos) {
                want = 2 * have;  // one long line: read on
                continue;
            }
            cut = lastBreak + 1;
        }
        const std::string_view piece(buffer.data(), cut);
        units.clear();
        if (const auto bad = appendUtf16(piece, units))
            throw Failure{NotUtf8, about(input.name(), notUtf8(piece, *bad, line - separators))};
        noCode += checkText(units, input.name(), false, fit, problems, line);
        for (const char16_t c : units)
            separators += std::size_t((c & 0xFFFE) == 0x2028);
        if (problems.empty())
            readme.appendExplanation(sjis::encodeText(units));
        // The bytes after the last line break start the next piece.
        std::memmove(buffer.data(), buffer.data() + cut, have - cut);
        have -= cut;
        want = kPiece;
        if (end && have == 0)
            return noCode;
    }
}

// What a Windows executable says, or its refusal with exit code: the file
// layer's as the open command's, NotExecutable for the reader's.
struct Executable {
    exeinfo::ReadResult result;
    std::int64_t modified = 0;  // the file's modification time
};

Executable readExecutable(const std::string& path, const std::string& name)
{
    Executable info;
    try {
        files::InputFile file(path);
        info.modified = std::int64_t(file.stamp().modified.tv_sec);
        info.result =
            exeinfo::readFrom([&](char* to, std::size_t n) { return file.read(to, n); }, file.size());
    } catch (const files::Failure& f) {
        throw refused(name, core::cannotOpen(path, f));
    }
    switch (info.result.status) {
    case exeinfo::ReadResult::Status::Ok:
        return info;
    case exeinfo::ReadResult::Status::NotExecutable:
        throw Failure{NotExecutable, about(name, "not a Windows executable (no PE header)")};
    case exeinfo::ReadResult::Status::Truncated:
    default:
        throw Failure{NotExecutable,
                      about(name,
                            "a Windows executable cut short: the file ends before "
                            "what its headers say is there")};
    }
}

// The warning about an executable's version resource, or empty when it was read.
std::string versionWarning(const std::string& name, exeinfo::Info::Version version)
{
    switch (version) {
    case exeinfo::Info::Version::Missing:
        return about(name, "warning: no version resource; only the environment and the date were taken");
    case exeinfo::Info::Version::Damaged:
        return about(name, "warning: the version resource is damaged; what could be read was taken");
    case exeinfo::Info::Version::Read:
    default:
        return {};
    }
}

std::string versionOf(const std::array<std::uint16_t, 4>& parts)
{
    return std::to_string(parts[0]) + "." + std::to_string(parts[1]) + "." + std::to_string(parts[2]) + "." +
        std::to_string(parts[3]);
}

std::string hex(std::uint32_t value, int digits)
{
    static const char* const digitsOf = "0123456789ABCDEF";
    std::string s = "0x";
    for (int shift = 4 * (digits - 1); shift >= 0; shift -= 4)
        s += digitsOf[(value >> shift) & 0xF];
    return s;
}

std::string machineName(std::uint16_t machine)
{
    switch (machine) {
    case exeinfo::kMachineI386:
        return "x86";
    case exeinfo::kMachineAmd64:
        return "x64";
    case exeinfo::kMachineArm64:
        return "ARM64";
    case exeinfo::kMachineArmNt:
        return "ARM";
    case exeinfo::kMachineIa64:
        return "Itanium";
    default:
        return hex(machine, 4);
    }
}

// The link time stamp in UTC, as a date and time ("2024-05-01 12:34:56 UTC").
std::string utcText(std::int64_t time)
{
    const std::int64_t days = time / 86400;
    std::int64_t seconds = time % 86400;
    // Civil from days (Howard Hinnant's algorithm), for any system's time_t.
    const std::int64_t z = days + 719468;
    const std::int64_t era = z / 146097;
    const std::int64_t doe = z - era * 146097;
    const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const std::int64_t mp = (5 * doy + 2) / 153;
    const std::int64_t d = doy - (153 * mp + 2) / 5 + 1;
    const std::int64_t m = mp < 10 ? mp + 3 : mp - 9;
    const std::int64_t y = yoe + era * 400 + (m <= 2);
    // Room for six numbers of any size, so no field can be cut.
    char text[6 * 21 + 16];
    std::snprintf(text, sizeof text, "%04lld-%02lld-%02lld %02lld:%02lld:%02lld UTC",
                  static_cast<long long>(y), static_cast<long long>(m), static_cast<long long>(d),
                  static_cast<long long>(seconds / 3600), static_cast<long long>(seconds / 60 % 60),
                  static_cast<long long>(seconds % 60));
    return text;
}

}  // namespace

Exit compose(const ComposeOptions& options)
{
    const auto reads = [](const std::optional<std::string>& p) { return p && *p == kStandardStream; };
    if (reads(options.fieldsJson) && reads(options.explanation))
        throw Failure{
            Usage, "standard input (-) can be read only once: --fields-json and --explanation both name it"};

    Values values;
    std::string jsonName;
    if (options.fieldsJson) {
        jsonName = nameOf(*options.fieldsJson);
        values = parseFieldsJson(readInput(*options.fieldsJson), jsonName);
    }
    // Where each value came from, for the messages.
    std::array<std::string, readme::kFieldCount> sources;
    for (std::size_t i = 0; i < sources.size(); ++i) {
        sources[i] = about(jsonName, core::kFieldKeys[i]);
        if (options.fields[i]) {
            const std::string option = "--" + std::string(i == 1 ? "software-version" : core::kFieldKeys[i]);
            std::u16string value = decodeUtf8(*options.fields[i], option);
            // Only the option takes "today" as the date: a value in a JSON
            // file is always taken as it is, so read --json gives it back.
            if (i == kUpdatedField && value == u"today") {
                value.clear();
                appendUtf16(core::todayText(), value);
            }
            values.fields[i] = std::move(value);
            sources[i] = option;
        }
    }
    // What a Windows executable gives fills the fields no option and no
    // JSON value gave, each through the field rule already.
    std::vector<std::string> warnings;
    if (options.fromExe) {
        const std::string exeName = core::displayName(*options.fromExe);
        const Executable exe = readExecutable(*options.fromExe, exeName);
        if (const std::string w = versionWarning(exeName, exe.result.info.version); !w.empty())
            warnings.push_back(w);
        for (exeinfo::Value& v : exeinfo::fieldValues(exe.result.info, exe.modified, core::kFieldMaxBytes)) {
            if (values.fields[v.field])
                continue;
            values.fields[v.field] = std::move(v.text);
            sources[v.field] = about(exeName, exeinfo::sourceName(v.source));
        }
    }
    std::optional<Input> explanationInput;
    if (options.explanation) {
        explanationInput.emplace(*options.explanation);
        values.explanation.reset();  // the option's text replaces the JSON's
    }

    // Every value is checked before anything is written: the fields first,
    // then the explanation as it is converted.
    Problems problems;
    std::size_t noCode = 0;
    for (std::size_t i = 0; i < values.fields.size(); ++i) {
        std::size_t line = 1;
        if (values.fields[i])
            noCode += checkText(*values.fields[i], sources[i], true, options.fit, problems, line);
    }

    // As the create command: each value as the codec writes it, the
    // signature step on the explanation, then Compose.
    readme::FieldValues bytes;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (!values.fields[i])
            continue;
        bytes[i] = sjis::encode(*values.fields[i]);
        if (bytes[i].size() > core::kFieldMaxBytes)
            warnings.push_back(about(
                sources[i],
                "warning: " + std::to_string(bytes[i].size()) + " bytes in Shift-JIS, more than the " +
                    std::to_string(core::kFieldMaxBytes) + " a field takes when typed; it is written whole"));
    }
    std::string text;
    if (explanationInput) {
        // Room for the explanation's bytes and a line break in eight
        // written as CR LF; Shift-JIS is shorter than UTF-8 for Japanese.
        const std::size_t size = explanationInput->expectedSize();
        core::ReadmeText readme(bytes, size + size / 8);
        noCode += convertExplanation(*explanationInput, options.fit, readme, problems);
        text = std::move(readme).finish();
    } else {
        std::string explanation;
        if (values.explanation) {
            std::size_t line = 1;
            noCode += checkText(*values.explanation, about(jsonName, kExplanationKey), false, options.fit,
                                problems, line);
            if (problems.empty())
                explanation = sjis::encodeText(*values.explanation);
            values.explanation.reset();  // its memory goes back before the readme text is made
        }
        text = core::createReadme(bytes, explanation);
    }
    if (!problems.empty())
        throw Failure{BadValue, problems};
    if (noCode > 0)
        warnings.push_back("warning: " + std::to_string(noCode) +
                           " character(s) without a Shift-JIS code written as \"?\"");

    if (!options.output || *options.output == kStandardStream) {
        writeOutput(text);
    } else {
        const std::string name = core::displayName(*options.output);
        try {
            // A file written in place keeps its old content beside it, or
            // in the backup folder of the program's state folder.
            const std::vector<std::string> leftovers = core::saveFile(
                *options.output, text, settings::location::backupFolderFor(os::executablePath()));
            if (!leftovers.empty())
                warnings.push_back(about(name, leftoverBackupText(leftovers)));
        } catch (const core::Failure& f) {
            throw refused(name, f);
        }
    }
    for (const std::string& w : warnings)
        printError(w);
    return Ok;
}

Exit read(const std::string& path, bool json, bool fromUnicode)
{
    const std::string name = nameOf(path);
    core::Document document = fromUnicode ? openConvertedDocument(path, name, readInput(path))
                                          : openDocument(path, name, readInput(path));
    std::array<std::u16string, readme::kFieldCount> fields;
    for (std::size_t i = 0; i < fields.size(); ++i)
        fields[i] = sjis::decode(document.values[i]);
    // The explanation's lines are joined with CR LF; the text has '\n'.
    const std::u16string explanation = sjis::decodeText(document.explanation);
    document.explanation.clear();

    if (json) {
        writeOutput(fieldsJson(fields, explanation));
        return Ok;
    }
    std::string out;
    for (std::size_t i = 0; i < fields.size(); ++i)
        out += std::string(core::kFieldKeys[i]) + ": " + shown(fields[i]) + '\n';
    out += "explanation:\n" + shown(explanation) + '\n';
    // On a terminal, a readme's control characters are shown, not acted on;
    // into a file or a pipe the text goes as it is.
    if (os::standardOutputIsTerminal())
        out = escapeControls(out, true);
    writeOutput(out);
    return Ok;
}

Exit exeInfo(const std::string& path, bool json)
{
    const std::string name = core::displayName(path);
    const Executable exe = readExecutable(path, name);
    const exeinfo::Info& info = exe.result.info;
    const exeinfo::Header& h = info.header;
    const std::vector<exeinfo::Value> values = exeinfo::fieldValues(info, exe.modified, core::kFieldMaxBytes);
    const std::string kind = h.dll                  ? "dll"
        : h.subsystem == exeinfo::kSubsystemGui     ? "gui"
        : h.subsystem == exeinfo::kSubsystemConsole ? "console"
                                                    : "other";
    const std::string subsystemVersion =
        std::to_string(h.subsystemMajor) + "." + std::to_string(h.subsystemMinor);
    const std::string stampText = exeinfo::stampIsTime(h, exe.modified)
        ? utcText(h.timeStamp)
        : "not a time (" + hex(h.timeStamp, 8) + ")";
    const char* const version = info.version == exeinfo::Info::Version::Read ? "read"
        : info.version == exeinfo::Info::Version::Missing                    ? "none"
                                                                             : "damaged";
    std::string out;
    if (json) {
        const auto key = [&](std::string_view k) {
            out += "  \"";
            out += k;
            out += "\": ";
        };
        out += "{\n";
        key("machine");
        out += "\"" + machineName(h.machine) + "\",\n";
        key("kind");
        out += "\"" + kind + "\",\n";
        key("subsystem");
        out += std::to_string(h.subsystem) + ",\n";
        key("subsystemVersion");
        out += "\"" + subsystemVersion + "\",\n";
        key("timeStamp");
        out += std::to_string(h.timeStamp) + ",\n";
        key("timeStampIsTime");
        out += exeinfo::stampIsTime(h, exe.modified) ? "true,\n" : "false,\n";
        key("versionResource");
        out += std::string("\"") + version + "\",\n";
        if (info.fixed) {
            key("fileVersion");
            out += "\"" + versionOf(info.fixed->fileVersion) + "\",\n";
            key("productVersion");
            out += "\"" + versionOf(info.fixed->productVersion) + "\",\n";
        }
        key("stringTables");
        out += "[";
        for (std::size_t t = 0; t < info.tables.size(); ++t) {
            out += t == 0 ? "\n    {\"key\": " : ",\n    {\"key\": ";
            appendJsonString(out, info.tables[t].key);
            out += ", \"strings\": {";
            for (std::size_t s = 0; s < info.tables[t].strings.size(); ++s) {
                out += s == 0 ? "" : ", ";
                appendJsonString(out, info.tables[t].strings[s].first);
                out += ": ";
                appendJsonString(out, info.tables[t].strings[s].second);
            }
            out += "}}";
        }
        out += info.tables.empty() ? "],\n" : "\n  ],\n";
        // The values compose --from-exe takes, under the keys of
        // --fields-json, and where each came from.
        key("fields");
        out += "{";
        for (std::size_t i = 0; i < values.size(); ++i) {
            out += i == 0 ? "\n    \"" : ",\n    \"";
            out += core::kFieldKeys[values[i].field];
            out += "\": ";
            appendJsonString(out, values[i].text);
        }
        out += values.empty() ? "},\n" : "\n  },\n";
        key("sources");
        out += "{";
        for (std::size_t i = 0; i < values.size(); ++i) {
            out += i == 0 ? "\n    \"" : ",\n    \"";
            out += core::kFieldKeys[values[i].field];
            out += "\": \"";
            out += exeinfo::sourceName(values[i].source);
            out += "\"";
        }
        out += values.empty() ? "}\n" : "\n  }\n";
        out += "}\n";
        writeOutput(out);
        return Ok;
    }
    out += "machine: " + machineName(h.machine) + "\n";
    out += "kind: " + kind + "\n";
    out += "subsystem version: " + subsystemVersion + "\n";
    out += "link time: " + stampText + "\n";
    out += std::string("version resource: ") + version + "\n";
    if (info.fixed) {
        out += "file version: " + versionOf(info.fixed->fileVersion) + "\n";
        out += "product version: " + versionOf(info.fixed->productVersion) + "\n";
    }
    for (const std::size_t t : exeinfo::tableOrder(info)) {
        out += "[" + shown(info.tables[t].key) + "]\n";
        for (const auto& [k, v] : info.tables[t].strings)
            out += "  " + shown(k) + ": " + shown(v) + "\n";
    }
    out += "fields:\n";
    for (const exeinfo::Value& v : values)
        out += "  " + std::string(core::kFieldKeys[v.field]) + ": " + shown(v.text) + " (" +
            std::string(exeinfo::sourceName(v.source)) + ")\n";
    if (os::standardOutputIsTerminal())
        out = escapeControls(out, true);
    writeOutput(out);
    return Ok;
}

Exit check(const std::string& path)
{
    const std::string name = nameOf(path);
    const std::string bytes = readInput(path);
    const std::vector<core::Finding> findings = core::check(bytes);
    if (findings.empty())
        return Ok;
    std::string out;
    for (const core::Finding& f : findings)
        out += escapeControls(findingText(name, f)) + '\n';
    if (findings.front().kind == core::Finding::Kind::Refused) {
        core::Failure refusal(findings.front().refusal, path);
        core::noteOtherEncoding(refusal, bytes);
        if (const std::string note = otherEncodingNote(name, refusal.encoding); !note.empty())
            out += escapeControls(note) + '\n';
    }
    writeOutput(out);
    return CheckFailed;
}

}  // namespace cli
