// The open of a readme that another editor saved as UTF-8 or UTF-16: what the
// bytes are, and their conversion to the Shift-JIS bytes Read works on.
#include "core/document.h"

#include "base/utf8.h"
#include "sjis/sjis.h"

namespace core {
namespace {

// Text the codec must not take for a byte it stands for: a character from
// another encoding is never a raw byte.
void replaceEscapes(std::u16string& text)
{
    for (char16_t& c : text)
        if (sjis::isEscape(c))
            c = u'?';
}

std::optional<std::u16string> fromUtf8(std::string_view bytes)
{
    std::u16string text;
    text.reserve(bytes.size());
    std::size_t i = 0;
    while (i < bytes.size()) {
        base::utf8::Char c;
        if (base::utf8::next(bytes, i, c))
            return std::nullopt;
        if (c.code >= 0x10000) {
            const char32_t v = c.code - 0x10000;
            text.push_back(char16_t(0xD800 + (v >> 10)));
            text.push_back(char16_t(0xDC00 + (v & 0x3FF)));
        } else {
            text.push_back(char16_t(c.code));
        }
        i += c.length;
    }
    return text;
}

// UTF-16 after its mark: an even number of bytes, surrogates in pairs.
std::optional<std::u16string> fromUtf16(std::string_view bytes, bool bigEndian)
{
    if (bytes.size() % 2 != 0)
        return std::nullopt;
    std::u16string text(bytes.size() / 2, u'\0');
    for (std::size_t k = 0; k < text.size(); ++k) {
        const auto a = static_cast<unsigned char>(bytes[2 * k]);
        const auto b = static_cast<unsigned char>(bytes[2 * k + 1]);
        text[k] = bigEndian ? char16_t(a << 8 | b) : char16_t(b << 8 | a);
    }
    for (std::size_t k = 0; k < text.size(); ++k) {
        const char16_t c = text[k];
        if (c >= 0xD800 && c <= 0xDBFF) {
            if (k + 1 >= text.size() || text[k + 1] < 0xDC00 || text[k + 1] > 0xDFFF)
                return std::nullopt;
            ++k;
        } else if (c >= 0xDC00 && c <= 0xDFFF) {
            return std::nullopt;
        }
    }
    return text;
}

}  // namespace

std::string_view encodingName(Encoding encoding)
{
    switch (encoding) {
    case Encoding::Utf8:
        return "UTF-8";
    case Encoding::Utf8WithMark:
        return "UTF-8 (BOM)";
    case Encoding::Utf16LE:
        return "UTF-16LE";
    case Encoding::Utf16BE:
        return "UTF-16BE";
    case Encoding::ShiftJis:
    default:
        return "Shift-JIS";
    }
}

std::optional<Converted> convertFromUnicode(std::string_view bytes)
{
    Encoding encoding;
    std::optional<std::u16string> text;
    if (bytes.starts_with("\xEF\xBB\xBF")) {
        encoding = Encoding::Utf8WithMark;
        text = fromUtf8(bytes.substr(3));
    } else if (bytes.starts_with("\xFF\xFE")) {
        encoding = Encoding::Utf16LE;
        text = fromUtf16(bytes.substr(2), false);
    } else if (bytes.starts_with("\xFE\xFF")) {
        encoding = Encoding::Utf16BE;
        text = fromUtf16(bytes.substr(2), true);
    } else {
        // Pure ASCII is Shift-JIS as much as UTF-8: it is not converted.
        bool ascii = true;
        for (const char b : bytes)
            ascii = ascii && static_cast<unsigned char>(b) < 0x80;
        if (ascii)
            return std::nullopt;
        encoding = Encoding::Utf8;
        text = fromUtf8(bytes);
    }
    if (!text)
        return std::nullopt;
    replaceEscapes(*text);
    return Converted{encoding, sjis::encode(*text)};
}

void noteOtherEncoding(Failure& refusal, std::string_view bytes)
{
    const std::optional<Converted> converted = convertFromUnicode(bytes);
    if (converted && readme::read(converted->bytes).status == readme::ReadResult::Status::Ok)
        refusal.encoding = converted->encoding;
}

Document openConverted(const std::string& path)
{
    const std::string bytes = readWholeFile(path);
    std::optional<Converted> converted = convertFromUnicode(bytes);
    if (!converted)
        return documentOf(readme::read(bytes), path);
    return documentOf(readme::read(std::move(converted->bytes)), path);
}

}  // namespace core
