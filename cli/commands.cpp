#include "commands.h"

#include "fields.h"
#include "io.h"
#include "sjis.h"

#include <QDate>
#include <QStringList>

#include <algorithm>
#include <string_view>
#include <vector>

namespace cli {
namespace {

constexpr int kFieldTypedBytes = 46;  // what a field of the main window takes when typed
constexpr char16_t kEscapedNul = 0xF700;
constexpr char16_t kEscapedLF = 0xF70A;
constexpr char16_t kEscapedCR = 0xF70D;

// The codec takes and gives UTF-16 as char16_t.
std::u16string_view utf16(QStringView text)
{
    return {reinterpret_cast<const char16_t*>(text.utf16()), std::size_t(text.size())};
}
QString fromUtf16(const std::u16string& text)
{
    return QString::fromUtf16(text.data(), qsizetype(text.size()));
}

QString keyName(std::size_t field)
{
    return QString::fromLatin1(kFieldKeys[field].data(), qsizetype(kFieldKeys[field].size()));
}

// Today as the date button writes it: yyyy/mm/dd, whatever the locale says.
QString today()
{
    const QDate d = QDate::currentDate();
    return QStringLiteral("%1/%2/%3")
        .arg(d.year(), 4, 10, QLatin1Char('0'))
        .arg(d.month(), 2, 10, QLatin1Char('0'))
        .arg(d.day(), 2, 10, QLatin1Char('0'));
}

bool isEscape(char32_t c)
{
    return c >= 0xF700 && c <= 0xF7FF;
}

// True when the codec has no code for c and would write "?" for it. The
// characters U+F700..U+F7FF stand for single bytes and are written as them.
bool hasNoCode(char32_t c)
{
    if (c > 0xFFFF || (c >= 0xD800 && c <= 0xDFFF))
        return true;
    if (c < 0x80 || isEscape(c))
        return false;
    const char16_t u = char16_t(c);
    return sjis::encode(std::u16string_view(&u, 1)) == "?";
}

QString describe(char32_t c)
{
    QString s = QStringLiteral("U+%1").arg(uint(c), 4, 16, QLatin1Char('0')).toUpper();
    s.replace(0, 2, QStringLiteral("U+"));
    const QString ch = QString::fromUcs4(&c, 1);
    if (c > 0x20 && !(c >= 0xD800 && c <= 0xDFFF) && QChar::isPrint(c))
        s += QStringLiteral(" \"%1\"").arg(ch);
    return s;
}

// Checks one value before anything is written. Lists every problem in
// problems, each with where it is; returns how many characters have no code.
int checkText(const QString& text, const QString& where, bool oneLine, bool fit, QStringList& problems)
{
    const bool plain = sjis::fitsUnchanged(utf16(text));
    const bool hasNul = text.contains(QChar(0)) || text.contains(QChar(kEscapedNul));
    const bool hasBreak = oneLine &&
        (text.contains(QLatin1Char('\n')) || text.contains(QLatin1Char('\r')) ||
         text.contains(QChar(0x2028)) || text.contains(QChar(0x2029)) || text.contains(QChar(kEscapedLF)) ||
         text.contains(QChar(kEscapedCR)));
    if (plain && !hasNul && !hasBreak)
        return 0;  // the usual case, found without looking at each character

    int noCode = 0;
    int line = 1;
    int column = 1;
    bool breakReported = false;
    const QList<uint> chars = text.toUcs4();
    for (qsizetype i = 0; i < chars.size(); ++i) {
        const char32_t c = chars[i];
        const bool lineBreak = c == '\n' || c == '\r' || c == 0x2028 || c == 0x2029;
        if (oneLine && !breakReported && (lineBreak || c == kEscapedLF || c == kEscapedCR)) {
            problems << QStringLiteral("%1: line %2, column %3: a line break; a header value is one line")
                            .arg(where)
                            .arg(line)
                            .arg(column);
            breakReported = true;
        }
        if (c == 0 || c == kEscapedNul) {
            problems << QStringLiteral("%1: line %2, column %3: %4 (NUL) would end the readme text where it "
                                       "is read")
                            .arg(where)
                            .arg(line)
                            .arg(column)
                            .arg(describe(c));
        } else if (hasNoCode(c)) {
            ++noCode;
            if (!fit)
                problems << QStringLiteral("%1: line %2, column %3: %4 has no Shift-JIS code")
                                .arg(where)
                                .arg(line)
                                .arg(column)
                                .arg(describe(c));
        }
        if (lineBreak) {
            if (c == '\r' && i + 1 < chars.size() && chars[i + 1] == '\n')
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
QString shown(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (QChar c : text) {
        if (c.unicode() >= 0xF700 && c.unicode() <= 0xF7FF)
            out += QStringLiteral("\\x") + QString::number(c.unicode() & 0xFF, 16).toUpper();
        else
            out += c;
    }
    return out;
}

// The open command's refusals, with the messages its boxes show.
readme::ReadResult readOrRefuse(const std::string& path, const std::string& bytes)
{
    readme::ReadResult result = readme::read(bytes);
    switch (result.status) {
    case readme::ReadResult::Status::NoLine:
        throw Failure{NoLine,
                      errorBoxText(QStringLiteral("List index out of bounds (%1)").arg(result.index))};
    case readme::ReadResult::Status::TooShort:
        throw Failure{TooShort,
                      errorBoxText(QStringLiteral("List index out of bounds (%1)").arg(result.index))};
    case readme::ReadResult::Status::NotSigned:
        throw Failure{NotSigned,
                      displayPath(path) + QStringLiteral("\nはBunzoraで作成されたものではありません。")};
    case readme::ReadResult::Status::Ok:
        break;
    }
    return result;
}

}  // namespace

Exit compose(const ComposeOptions& options)
{
    Values values;
    QString jsonName;
    if (options.fieldsJson) {
        jsonName = displayPath(*options.fieldsJson);
        values = parseFieldsJson(readWholeFile(*options.fieldsJson), jsonName);
    }
    // Where each value came from, for the messages.
    std::array<QString, readme::kFieldCount> sources;
    for (std::size_t i = 0; i < sources.size(); ++i) {
        sources[i] = QStringLiteral("%1 (%2)").arg(keyName(i), jsonName);
        if (options.fields[i]) {
            const QString option = QStringLiteral("--") + keyName(i);
            QString value = decodeUtf8(*options.fields[i], option);
            // Only the option takes "today" as the date: a value in a JSON
            // file is always taken as it is, so read --json gives it back.
            if (i == 5 && value == QLatin1String("today"))
                value = today();
            values.fields[i] = value;
            sources[i] = QStringLiteral("%1 (%2)").arg(keyName(i), option);
        }
    }
    QString explanationSource = QStringLiteral("explanation (%1)").arg(jsonName);
    if (options.explanation) {
        const bool standardInput = *options.explanation == "-";
        const QString name =
            standardInput ? QStringLiteral("standard input") : displayPath(*options.explanation);
        values.explanation =
            standardInput ? decodeUtf8(readStandardInput(), name) : readUtf8File(*options.explanation, name);
        explanationSource = QStringLiteral("explanation (%1)").arg(name);
    }

    // Every value is checked before anything is written.
    QStringList problems;
    int noCode = 0;
    for (std::size_t i = 0; i < values.fields.size(); ++i)
        if (values.fields[i])
            noCode += checkText(*values.fields[i], sources[i], true, options.fit, problems);
    if (values.explanation)
        noCode += checkText(*values.explanation, explanationSource, false, options.fit, problems);
    if (!problems.isEmpty())
        throw Failure{BadValue, problems.join(QLatin1Char('\n'))};

    // As the create command: each value as the codec writes it, the
    // signature step on the explanation, then Compose.
    readme::FieldValues bytes;
    QStringList warnings;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (!values.fields[i])
            continue;
        bytes[i] = sjis::encode(utf16(*values.fields[i]));
        if (bytes[i].size() > kFieldTypedBytes)
            warnings << QStringLiteral(
                            "bunzora-cli: warning: %1 is %2 bytes in Shift-JIS, more than the %3 a "
                            "field takes when typed; it is written whole")
                            .arg(sources[i])
                            .arg(bytes[i].size())
                            .arg(kFieldTypedBytes);
    }
    std::string explanation = values.explanation ? sjis::encodeText(utf16(*values.explanation)) : std::string();
    values.explanation.reset();  // its memory takes the readme text
    explanation.append(readme::signatureAppendix(explanation));
    const std::string text = readme::compose(bytes, explanation);
    if (noCode > 0)
        warnings << QStringLiteral(
                        "bunzora-cli: warning: %1 character(s) without a Shift-JIS code written as \"?\"")
                        .arg(noCode);

    if (options.output)
        replaceFile(*options.output, text);
    else
        writeStandardOutput(text);
    for (const QString& w : warnings)
        printError(w);
    return Ok;
}

Exit read(const std::string& path, bool json)
{
    const readme::ReadResult result = readOrRefuse(path, readWholeFile(path));
    std::array<QString, readme::kFieldCount> fields;
    for (std::size_t i = 0; i < fields.size(); ++i)
        fields[i] = fromUtf16(sjis::decode(result.values[i]));
    // The explanation's lines are joined with CR LF; the text has '\n'.
    const QString explanation = fromUtf16(sjis::decodeText(result.explanation));

    if (json) {
        writeStandardOutput(fieldsJson(fields, explanation));
        return Ok;
    }
    QString out;
    for (std::size_t i = 0; i < fields.size(); ++i)
        out += keyName(i) + QStringLiteral(": ") + shown(fields[i]) + QLatin1Char('\n');
    out += QStringLiteral("explanation:\n") + shown(explanation) + QLatin1Char('\n');
    const QByteArray utf8 = out.toUtf8();
    writeStandardOutput(std::string_view(utf8.constData(), std::size_t(utf8.size())));
    return Ok;
}

namespace {

struct Line {
    std::string_view text;
    std::string_view end;  // "\r\n", "\r", "\n" or empty for the last line
};

// The lines by the reader's rule: CR LF, a lone CR or a lone LF ends a line;
// a break at the very end opens no further line.
std::vector<Line> splitLines(std::string_view text)
{
    std::vector<Line> lines;
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\r' && text[i] != '\n')
            continue;
        const std::size_t breakLength =
            (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ? 2 : 1;
        lines.push_back({text.substr(start, i - start), text.substr(i, breakLength)});
        i += breakLength - 1;
        start = i + 1;
    }
    if (start < text.size())
        lines.push_back({text.substr(start), {}});
    return lines;
}

}  // namespace

Exit check(const std::string& path)
{
    const QString name = displayPath(path);
    QStringList findings;
    auto at = [&](std::size_t line, const QString& what) {
        findings << QStringLiteral("%1:%2: %3").arg(name).arg(line + 1).arg(what);
    };

    std::string bytes;
    try {
        bytes = readWholeFile(path);
        readOrRefuse(path, bytes);
    } catch (const Failure& f) {
        // One line each: the not-signed message is the path and a sentence.
        QString message = f.message;
        if (f.exit == NotSigned)
            message = QStringLiteral("はBunzoraで作成されたものではありません。");
        findings << QStringLiteral("%1: %2").arg(name, message);
    }

    std::string_view text = bytes;
    if (const std::size_t nul = text.find('\0'); nul != std::string_view::npos) {
        findings << QStringLiteral("%1: byte %2 is NUL: the open command ignores it and everything after it")
                        .arg(name)
                        .arg(nul + 1);
        text = text.substr(0, nul);
    }
    const std::vector<Line> lines = splitLines(text);

    // Line breaks: Compose writes CR LF only.
    std::size_t otherBreaks = 0;
    std::size_t firstOther = 0;
    for (std::size_t i = 0; i < lines.size(); ++i)
        if (!lines[i].end.empty() && lines[i].end != "\r\n" && otherBreaks++ == 0)
            firstOther = i;
    if (otherBreaks > 0)
        at(firstOther, QStringLiteral("%1 line(s) end with a lone CR or LF, not CR LF").arg(otherBreaks));

    // The header lines, then the separator line.
    std::size_t separator = lines.size();
    for (std::size_t i = 0; i < lines.size() && i <= readme::kFieldCount; ++i)
        if (lines[i].text == readme::kSeparatorLine) {
            separator = i;
            break;
        }
    if (separator == lines.size()) {
        if (!lines.empty())
            findings << QStringLiteral("%1: no separator line (64 \"-\") after at most nine header lines")
                            .arg(name);
    } else {
        int lastField = 0;
        for (std::size_t i = 0; i < separator; ++i) {
            int field = 0;
            for (const readme::Field& f : readme::kFields)
                if (lines[i].text.starts_with(f.label))
                    field = f.number;
            if (field == 0) {
                at(i, QStringLiteral("not a header line: it does not start with a field's label"));
                continue;
            }
            if (field <= lastField)
                at(i,
                   QStringLiteral("the header line of %1 comes after that of %2: not in field order")
                       .arg(keyName(std::size_t(field - 1)), keyName(std::size_t(lastField - 1))));
            if (lines[i].text.size() == readme::kLabelBytes)
                at(i,
                   QStringLiteral(
                       "the header line of %1 has no value: Compose writes no line for an empty value")
                       .arg(keyName(std::size_t(field - 1))));
            lastField = std::max(lastField, field);
        }
    }

    // The signature line last, with at most one line break after it.
    std::size_t last = lines.size();
    while (last > 0 && lines[last - 1].text.empty())
        --last;
    if (last > 0 && lines[last - 1].text == readme::kSignatureLine && last < lines.size())
        at(last,
           QStringLiteral("%1 empty line(s) after the signature line, which Compose writes last")
               .arg(lines.size() - last));

    if (findings.isEmpty())
        return Ok;
    const QByteArray out = (findings.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8();
    writeStandardOutput(std::string_view(out.constData(), std::size_t(out.size())));
    return CheckFailed;
}

}  // namespace cli
