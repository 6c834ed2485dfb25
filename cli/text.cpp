/*
 * Converts text between UTF-8 and UTF-16 and words what is wrong with it for messages. appendUtf16
 * is the fast decoder and appendUtf16Plainly the plain one; at any byte outside their fast paths
 * both go to base::utf8::next, so both stop with the same Utf8Error. wholeSequences lets input
 * read in pieces hold back a character cut at the end of a piece. notUtf8 turns an error's offset
 * into a line and column through placeOf, and escapeControls and describe prepare names and
 * characters for standard error.
 */
#include "cli/text.h"

#include "base/utf8.h"

#include <cstdint>
#include <cstring>

namespace cli {
namespace {

void appendUnit(std::u16string& out, char32_t c)
{
    // A code at or above 0x10000 becomes a surrogate pair: U+1F600 gives 0xF600, then high 0xD800
    // + 0x3D = 0xD83D and low 0xDC00 + 0x200 = 0xDE00.
    if (c < 0x10000) {
        out += char16_t(c);
    } else {
        c -= 0x10000;
        out += char16_t(0xD800 + (c >> 10));
        out += char16_t(0xDC00 + (c & 0x3FF));
    }
}

}  // namespace

std::optional<Utf8Error> appendUtf16Plainly(std::string_view utf8, std::u16string& out)
{
    std::size_t i = 0;
    while (i < utf8.size()) {
        base::utf8::Char c;
        // On a bad byte, the units of the characters before it stay in out.
        if (auto error = base::utf8::next(utf8, i, c))
            return error;
        appendUnit(out, c.code);
        i += c.length;
    }
    return std::nullopt;
}

std::optional<Utf8Error> checkUtf8(std::string_view utf8)
{
    return base::utf8::check(utf8);
}

std::optional<Utf8Error> appendUtf16(std::string_view utf8, std::u16string& out)
{
    // Sized once, then written through a pointer. Every character starts
    // with a byte that is not 10xxxxxx and takes one unit, two when it
    // starts with 11110xxx: exact for good text, and enough for the good
    // part of any text. (Room for one unit a byte would touch half as much
    // memory again for a Japanese text, and fresh memory costs.)
    std::size_t units = 0;
    for (const char b : utf8) {
        const auto u = static_cast<unsigned char>(b);
        units += std::size_t((u & 0xC0) != 0x80) + std::size_t(u >= 0xF0);
    }
    const std::size_t start = out.size();
    out.resize(start + units);
    char16_t* w = out.data() + start;
    const auto* p = reinterpret_cast<const unsigned char*>(utf8.data());
    const std::size_t n = utf8.size();
    std::size_t i = 0;
    while (i < n) {
        // Runs of ASCII, eight bytes at a time.
        while (i + 8 <= n) {
            std::uint64_t block;
            std::memcpy(&block, p + i, 8);
            // Any byte with its top bit set ends the fast run; those eight bytes are then taken
            // one at a time below.
            if (block & 0x8080808080808080ull)
                break;
            for (int k = 0; k < 8; ++k)
                w[k] = p[i + std::size_t(k)];
            w += 8;
            i += 8;
        }
        if (i >= n)
            break;
        const unsigned char b = p[i];
        // A single ASCII byte comes here when fewer than eight bytes are left or the block held a
        // non-ASCII byte.
        if (b < 0x80) {
            *w++ = b;
            ++i;
            continue;
        }
        // The usual characters of a Japanese text, three bytes each, whole:
        // leads E1..EC and EE..EF take any trail bytes (E0 and ED, whose
        // second byte is narrower, go the long way below).
        if (base::utf8::takesAnyTrail3(b) && i + 2 < n && (p[i + 1] & 0xC0) == 0x80 &&
            (p[i + 2] & 0xC0) == 0x80) {
            *w++ = char16_t(((b & 0x0F) << 12) | ((p[i + 1] & 0x3F) << 6) | (p[i + 2] & 0x3F));
            // E3 81 82 gives (0x3 << 12) | (0x01 << 6) | 0x02 = U+3042.
            i += 3;
            continue;
        }
        // Two- and four-byte characters, the leads E0 and ED, and bad bytes go to the shared
        // scanner, which also reports the error.
        base::utf8::Char c;
        if (auto error = base::utf8::next(utf8, i, c)) {
            // On an error, out is cut back to the units written so far, which drops the unused
            // part of the room made above.
            out.resize(std::size_t(w - out.data()));
            return error;
        }
        if (c.code < 0x10000) {
            *w++ = char16_t(c.code);
        } else {
            const char32_t above = c.code - 0x10000;
            *w++ = char16_t(0xD800 + (above >> 10));
            *w++ = char16_t(0xDC00 + (above & 0x3FF));
        }
        i += c.length;
    }
    out.resize(std::size_t(w - out.data()));
    return std::nullopt;
}

std::size_t wholeSequences(std::string_view bytes)
{
    const std::size_t size = bytes.size();
    // At most three bytes back, as far as the lead of a four-byte sequence. For a piece ending E3
    // 81: back 1 is a trail byte, and back 2 finds lead E3 of length 3 > 2, so the result is size
    // - 2 and E3 81 waits for the next piece. For a piece ending E3 81 82, length 3 is not above
    // back 3, so the whole piece is returned.
    for (std::size_t back = 1; back <= 3 && back <= size; ++back) {
        const auto b = static_cast<unsigned char>(bytes[size - back]);
        if ((b & 0xC0) == 0x80)
            continue;  // a trail byte: look further back for its lead
        const std::size_t length = std::size_t(base::utf8::leadOf(b).length);
        return length > back ? size - back : size;
    }
    // Three trail bytes with no lead among them, or an empty input, give the whole size, and the
    // decoder reports what is wrong.
    return size;
}

std::string placeOf(std::string_view utf8, std::size_t offset, std::size_t firstLine)
{
    std::size_t line = firstLine;
    std::size_t column = 1;
    for (std::size_t i = 0; i < offset && i < utf8.size(); ++i) {
        const char b = utf8[i];
        if (b == '\n' || (b == '\r' && (i + 1 >= utf8.size() || utf8[i + 1] != '\n'))) {
            ++line;
            column = 1;
        } else if (b != '\r' && (static_cast<unsigned char>(b) & 0xC0) != 0x80) {
            ++column;  // a character starts here
        }
    }
    return "line " + std::to_string(line) + ", column " + std::to_string(column);
}

std::string notUtf8(std::string_view utf8, const Utf8Error& error, std::size_t firstLine)
{
    if (error.truncated) {
        // The place of the end is cut before its comma, leaving "line L".
        const std::string place = placeOf(utf8, utf8.size(), firstLine);
        return "not UTF-8 text: " + place.substr(0, place.find(',')) + " ends inside a character";
    }
    static const char* const hex = "0123456789abcdef";
    const auto byte = static_cast<unsigned char>(utf8[error.offset]);
    return "not UTF-8 text: " + placeOf(utf8, error.offset, firstLine) + " (byte 0x" + hex[byte >> 4] +
        hex[byte & 0xF] + ")";
}

void appendUtf8(std::string& out, char32_t c)
{
    // U+3042 takes the three-byte branch: 0xE0 | 0x3, 0x80 | 0x01 and 0x80 | 0x02 give E3 81 82.
    if (c < 0x80) {
        out += char(c);
    } else if (c < 0x800) {
        out += char(0xC0 | (c >> 6));
        out += char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += char(0xE0 | (c >> 12));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    } else {
        out += char(0xF0 | (c >> 18));
        out += char(0x80 | ((c >> 12) & 0x3F));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    }
}

std::string escapeControls(std::string_view text, bool keepLines)
{
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c < 0x20 || c == 0x7f) {
            // CR is escaped even with keepLines; only LF and tab are kept.
            if (keepLines && (c == '\n' || c == '\t')) {
                out += static_cast<char>(c);
                continue;
            }
            out += "\\x";
            out += kHex[c >> 4];
            out += kHex[c & 15];
        } else if (c == 0xc2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) >= 0x80 &&
                   static_cast<unsigned char>(text[i + 1]) <= 0x9f) {
            // A C1 control is the two bytes C2 80 to C2 9F; the trail byte is consumed here, so
            // the pair becomes one escape.
            const unsigned char low = static_cast<unsigned char>(text[++i]);
            out += "\\u00";
            out += kHex[low >> 4];
            out += kHex[low & 15];
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

std::string toUtf8(std::u16string_view text)
{
    std::string out;
    // Three bytes per unit is room for the worst case: a single unit takes at most three bytes,
    // and a surrogate pair takes four for its two units.
    out.reserve(text.size() * 3);
    for (std::size_t i = 0; i < text.size(); ++i) {
        char32_t c = text[i];
        if (c < 0x80) {
            out += char(c);
            continue;
        }
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
            text[i + 1] <= 0xDFFF) {
            // D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = U+1F600.
            c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            c = 0xFFFD;
        }
        appendUtf8(out, c);
    }
    return out;
}

std::string describe(char32_t c)
{
    static const char* const hex = "0123456789ABCDEF";
    std::string s = "U+";
    // Four hex digits up to U+FFFF, five up to U+FFFFF, six above: U+41 gives "U+0041", U+1F600
    // gives "U+1F600".
    int digits = c > 0xFFFF ? (c > 0xFFFFF ? 6 : 5) : 4;
    for (int shift = 4 * (digits - 1); shift >= 0; shift -= 4)
        s += hex[(c >> shift) & 0xF];
    // Shown as itself only where it prints: no control or format
    // character, no surrogate, private-use character or noncharacter.
    const bool prints = c > 0x20 && !(c >= 0x7F && c <= 0xA0) && c != 0xAD && !(c >= 0x2000 && c <= 0x200F) &&
        !(c >= 0x2028 && c <= 0x202F) && !(c >= 0x205F && c <= 0x206F) && !(c >= 0xD800 && c <= 0xF8FF) &&
        c != 0xFEFF && !(c >= 0xFFF0 && c <= 0xFFFF) && (c & 0xFFFE) != 0xFFFE &&
        !(c >= 0xFDD0 && c <= 0xFDEF) && c < 0xE0000;
    // A space is not shown, since c must exceed 0x20. The range D800 to F8FF covers the surrogates
    // and the private-use block, (c & 0xFFFE) == 0xFFFE catches the last two codes of every plane,
    // and nothing from U+E0000 up is shown.
    if (prints) {
        s += " \"";
        appendUtf8(s, c);
        s += '"';
    }
    return s;
}

}  // namespace cli
