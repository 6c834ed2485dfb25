#include "commands.h"

#include "sjis.h"
#include "document.h"
#include "fields.h"
#include "location.h"
#include "messages.h"
#include "os.h"
#include "text.h"

#include <vector>

namespace cli {
namespace {

constexpr char16_t kNul = 0;
constexpr char16_t kEscapedNul = sjis::kEscapeBase;  // a NUL byte

std::string nameOf(const std::string& path)
{
    return path == kStandardStream ? "standard input" : core::displayName(path);
}

// A core message about a file, "Cannot create file \"NAME\". WHY", with the
// name taken out: the name already starts the line.
std::string withoutName(std::string message, std::string_view name)
{
    const std::string quoted = " \"" + std::string(name) + "\"";
    if (const std::size_t at = message.find(quoted); at != std::string::npos)
        message.erase(at, quoted.size());
    return message;
}

// Every byte of an input file, or of standard input for "-", with the open
// command's checks and messages, and no more than kInputLimit bytes.
std::string readInput(const std::string& path)
{
    const std::string name = nameOf(path);
    const auto tooLarge = [&] {
        return Failure{TooLarge, about(name, "larger than " + std::to_string(kInputLimit >> 20) +
                                                 " MiB, the most bunzora-cli reads")};
    };
    if (path == kStandardStream) {
        try {
            return os::readStandardInput(kInputLimit);
        } catch (const os::InputTooLarge&) {
            throw tooLarge();
        } catch (const os::ReadError& e) {
            throw Failure{CannotOpen, about(name, core::errorBoxText(std::string("Cannot read. ") + e.what()))};
        }
    }
    // Refused before it is read; core::readWholeFile reads the whole file.
    if (const auto size = os::fileSize(path); size && *size > kInputLimit)
        throw tooLarge();
    try {
        return core::readWholeFile(path);
    } catch (const core::Failure& f) {
        throw Failure{CannotOpen, about(name, core::errorBoxText(withoutName(f.what(), name)))};
    }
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
        return describe(c) + " stands for the byte " + hexByte(byte) + ", which reads back with the next byte (" +
            hexByte(static_cast<unsigned char>(written[1])) + ") as " + describe(pair[0]);
    return {};
}

// Checks one value before anything is written, listing each problem with
// its place; returns how many characters have no code.
std::size_t checkText(std::u16string_view text, const std::string& source, bool oneLine, bool fit,
                      Problems& problems)
{
    const bool hasNul = text.find(kNul) != text.npos || text.find(kEscapedNul) != text.npos;
    constexpr char16_t breaks[] = {u'\n', u'\r', 0x2028, 0x2029, sjis::kLoneLF, sjis::kLoneCR};
    const bool hasBreak = oneLine && text.find_first_of(std::u16string_view(breaks, std::size(breaks))) != text.npos;
    if (!hasNul && !hasBreak && sjis::fitsUnchanged(text))
        return 0;  // the usual case, found without looking at each character

    std::size_t noCode = 0;
    std::size_t line = 1;
    std::size_t column = 1;
    bool breakReported = false;
    const auto place = [&] {
        return source + ": line " + std::to_string(line) + ", column " + std::to_string(column) + ": ";
    };
    for (std::size_t i = 0; i < text.size(); ++i) {
        char32_t c = text[i];
        std::size_t units = 1;
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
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
        throw Failure{CannotWrite, about("standard output", core::errorBoxText(std::string("Write error. ") + e.what()))};
    }
}

// Read's answer for the bytes of a file, or its refusal with the open
// command's message and exit code.
core::Document openDocument(const std::string& name, const std::string& bytes)
{
    try {
        return core::documentOf(readme::read(bytes), name);
    } catch (const core::Failure& f) {
        switch (f.kind) {
        case core::Failure::Kind::NoLine:
            throw Failure{NoLine, about(name, core::errorBoxText(f.what()))};
        case core::Failure::Kind::TooShort:
            throw Failure{TooShort, about(name, core::errorBoxText(f.what()))};
        default:
            // The box shows the name, a line break and the sentence; here the
            // name starts the line.
            std::string sentence = f.what();
            sentence.erase(0, sentence.find('\n') + 1);
            throw Failure{NotSigned, about(name, sentence)};
        }
    }
}

}  // namespace

Exit compose(const ComposeOptions& options)
{
    const auto reads = [](const std::optional<std::string>& p) { return p && *p == kStandardStream; };
    if (reads(options.fieldsJson) && reads(options.explanation))
        throw Failure{Usage, "standard input (-) can be read only once: --fields-json and --explanation both name it"};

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
    std::string explanationSource = about(jsonName, kExplanationKey);
    if (options.explanation) {
        explanationSource = nameOf(*options.explanation);
        values.explanation = decodeUtf8(readInput(*options.explanation), explanationSource);
    }

    // Every value is checked before anything is written.
    Problems problems;
    std::size_t noCode = 0;
    for (std::size_t i = 0; i < values.fields.size(); ++i)
        if (values.fields[i])
            noCode += checkText(*values.fields[i], sources[i], true, options.fit, problems);
    if (values.explanation)
        noCode += checkText(*values.explanation, explanationSource, false, options.fit, problems);
    if (!problems.empty())
        throw Failure{BadValue, problems};

    // As the create command: each value as the codec writes it, the
    // signature step on the explanation, then Compose.
    readme::FieldValues bytes;
    std::vector<std::string> warnings;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (!values.fields[i])
            continue;
        bytes[i] = sjis::encode(*values.fields[i]);
        if (bytes[i].size() > core::kFieldMaxBytes)
            warnings.push_back(about(sources[i], "warning: " + std::to_string(bytes[i].size()) +
                                                     " bytes in Shift-JIS, more than the " +
                                                     std::to_string(core::kFieldMaxBytes) +
                                                     " a field takes when typed; it is written whole"));
    }
    std::string explanation = values.explanation ? sjis::encodeText(*values.explanation) : std::string();
    values.explanation.reset();  // its memory goes back before the readme text is made
    const std::string text = core::createReadme(bytes, explanation);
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
            const std::string exe = os::executablePath();
            core::saveFile(*options.output, text,
                           exe.empty() ? std::string()
                                       : location::backupFolder(exe, location::Environment::current()));
        } catch (const core::Failure& f) {
            throw Failure{CannotWrite, about(name, core::errorBoxText(withoutName(f.what(), name)))};
        }
    }
    for (const std::string& w : warnings)
        printError(w);
    return Ok;
}

Exit read(const std::string& path, bool json)
{
    const std::string name = nameOf(path);
    core::Document document = openDocument(name, readInput(path));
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
    writeOutput(out);
    return Ok;
}

Exit check(const std::string& path)
{
    const std::string name = nameOf(path);
    const std::vector<std::string> findings = core::check(name, readInput(path));
    if (findings.empty())
        return Ok;
    std::string out;
    for (const std::string& f : findings)
        out += f + '\n';
    writeOutput(out);
    return CheckFailed;
}

}  // namespace cli
