#include "fields.h"

#include "io.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>

namespace cli {
namespace {

constexpr char16_t kEscapeFirst = 0xF700;
constexpr char16_t kEscapeLast = 0xF7FF;

void appendJsonString(std::string& out, const QString& text)
{
    static const char* const hex = "0123456789abcdef";
    out += '"';
    qsizetype plainFrom = 0;
    auto flush = [&](qsizetype to) {
        if (to > plainFrom)
            out += QStringView(text).sliced(plainFrom, to - plainFrom).toUtf8().toStdString();
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        const bool escape = c < 0x20 || c == '"' || c == '\\' || c == 0x7F || c == 0x2028 || c == 0x2029 ||
            (c >= kEscapeFirst && c <= kEscapeLast);
        if (!escape)
            continue;
        flush(i);
        plainFrom = i + 1;
        switch (c) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            out += "\\u";
            for (int shift = 12; shift >= 0; shift -= 4)
                out += hex[(c >> shift) & 0xF];
        }
    }
    flush(text.size());
    out += '"';
}

}  // namespace

Values parseFieldsJson(std::string_view bytes, const QString& what)
{
    // Checked as UTF-8 first, so a bad byte is reported where it is (the JSON
    // parser would only call the document malformed).
    const QString text = decodeUtf8(bytes, what);
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(text.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError) {
        // The offset counts UTF-8 bytes; the message gives line and column.
        const QByteArray utf8 = text.toUtf8();
        const QByteArray head = utf8.left(error.offset);
        const int line = int(head.count('\n')) + 1;
        const qsizetype lineStart = head.lastIndexOf('\n') + 1;
        const int column = int(QString::fromUtf8(head.mid(lineStart)).toUcs4().size()) + 1;
        throw Failure{BadJson,
                      QStringLiteral("%1: not JSON: %2 at line %3, column %4")
                          .arg(what, error.errorString())
                          .arg(line)
                          .arg(column)};
    }
    if (!doc.isObject())
        throw Failure{BadJson, QStringLiteral("%1: the JSON is not an object").arg(what)};

    Values values;
    const QJsonObject object = doc.object();
    for (auto it = object.begin(); it != object.end(); ++it) {
        const QString key = it.key();
        std::optional<QString>* slot = nullptr;
        for (std::size_t i = 0; i < kFieldKeys.size(); ++i)
            if (key == QLatin1String(kFieldKeys[i].data(), qsizetype(kFieldKeys[i].size())))
                slot = &values.fields[i];
        if (key == QLatin1String(kExplanationKey.data(), qsizetype(kExplanationKey.size())))
            slot = &values.explanation;
        if (!slot)
            throw Failure{BadJson,
                          QStringLiteral("%1: unknown key \"%2\" (the keys are name, version, copyright, "
                                         "purpose, environment, updated, extraction, kind, development "
                                         "and explanation)")
                              .arg(what, key)};
        if (!it.value().isString())
            throw Failure{BadJson, QStringLiteral("%1: the value of \"%2\" is not a string").arg(what, key)};
        *slot = it.value().toString();
    }
    return values;
}

std::string fieldsJson(const std::array<QString, readme::kFieldCount>& fields, const QString& explanation)
{
    std::string out = "{\n";
    for (std::size_t i = 0; i < fields.size(); ++i) {
        out += "  \"";
        out += kFieldKeys[i];
        out += "\": ";
        appendJsonString(out, fields[i]);
        out += ",\n";
    }
    out += "  \"";
    out += kExplanationKey;
    out += "\": ";
    appendJsonString(out, explanation);
    out += "\n}\n";
    return out;
}

}  // namespace cli
