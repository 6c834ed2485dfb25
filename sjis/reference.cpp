// The lossless code page 932 codec written to be read: a character at a time
// over the tables that sjis_tablegen generates from the C library's converter.
// This is the statement of what the codec does. The program runs the functions
// of fast_codec.cpp, which give the same answers for every input; the codec
// tests and the codec fuzz target hold them to this file.
//
// Decoding. A lead byte and a trail byte that form a code are one character.
// ASCII bytes and half-width katakana are characters on their own. Any other
// byte is no character: it becomes U+F700 | byte (an "escape"), and encoding
// writes that character back as the byte. Decoding then goes on at the next
// byte, so a lead byte followed by a byte that cannot trail it keeps that byte
// as what it is on its own (`81 0D 0A` is U+F781, then the line break).
//
// Encoding. Each character is written as its code; of the NEC/IBM duplicate
// codes (two codes for one character) the preferred one is written, as on
// Windows. A character without a code is written as its best fit where
// Windows has one (U+301C as 81 60 and the like), else as "?" (a surrogate
// pair as one "?"). So every byte string survives decode then encode, except
// that a duplicate code comes back as the preferred code.
//
// One case needs care: an escaped lead byte is written alone, and when the
// next character's code starts with a byte it can pair with, the two would
// read back as another character. That next character, when it is a duplicate,
// is then written with another of its codes, one that does not pair (for text
// read from a file, the code it was read from).
//
// Lines. The multi-line boxes break lines with '\n' (a box's raw text uses
// U+2029, and U+2028 for a break inside a paragraph); the bytes use CR LF.
// decodeText turns CR LF into '\n' and keeps a lone CR or a lone LF as its
// escape (U+F70D, U+F70A), which shows no line break (as in a Windows edit
// box) and encodes back to the single byte. encodeText writes each line break
// of the text - '\n', CR LF, a lone '\r', U+2028 and U+2029 - as CR LF. Every
// byte string therefore survives encodeText(decodeText(bytes)) as well, lone
// CR and LF included, and only the duplicate codes change.
#include "sjis/sjis.h"

#include <cstdint>
#include <iterator>

namespace sjis::reference {
namespace {

#include "sjis_tables.inc"

bool isHighSurrogate(char16_t c)
{
    return c >= 0xD800 && c <= 0xDBFF;
}

bool isLowSurrogate(char16_t c)
{
    return c >= 0xDC00 && c <= 0xDFFF;
}

bool isLineBreak(char16_t c)
{
    return c == '\n' || c == '\r' || c == 0x2028 || c == 0x2029;
}

// The character that the code lead, trail stands for; 0 when the two bytes
// are no code.
char16_t characterOf(unsigned char lead, unsigned char trail)
{
    return kPairs[kLeadRow[lead] * 256 + trail];
}

bool leadsACode(unsigned char byte)
{
    return kLeadRow[byte] != 0;
}

// The code written for a character: 0x100 | byte for a 1-byte code,
// lead << 8 | trail for a 2-byte code, 0 when there is none.
unsigned codeOf(char16_t c)
{
    return kEncode[c];
}

void appendCode(std::string& out, unsigned code)
{
    if (code < 0x200) {
        out += char(code & 0xFF);
    } else {
        out += char(code >> 8);
        out += char(code & 0xFF);
    }
}

// Another 2-byte code of the duplicate character c whose lead byte does not
// pair with the byte before it; 0 when c has none.
unsigned codeNotPairingWith(unsigned char before, char16_t c)
{
    for (const uint32_t alternate : kAlternates) {
        if (alternate >> 16 != c)
            continue;
        const unsigned code = alternate & 0xFFFF;
        if (characterOf(before, static_cast<unsigned char>(code >> 8)) == 0)
            return code;
    }
    return 0;
}

std::u16string decodeBytes(std::string_view bytes, bool lines)
{
    std::u16string out;
    out.reserve(bytes.size());  // at most one character a byte
    std::size_t i = 0;
    while (i < bytes.size()) {
        const unsigned char b = bytes[i];
        const bool hasNext = i + 1 < bytes.size();
        const unsigned char next = hasNext ? bytes[i + 1] : 0;
        if (lines && b == '\r' && hasNext && next == '\n') {
            out += u'\n';
            i += 2;
        } else if (lines && (b == '\r' || b == '\n')) {
            out += b == '\r' ? kLoneCR : kLoneLF;
            i += 1;
        } else if (hasNext && characterOf(b, next) != 0) {
            out += characterOf(b, next);
            i += 2;
        } else {
            out += kByte[b];  // a character alone, or the byte's escape
            i += 1;
        }
    }
    return out;
}

std::string encodeCharacters(std::u16string_view text, bool lines)
{
    std::string out;
    out.reserve(2 * text.size());  // at most two bytes a character
    std::size_t i = 0;
    while (i < text.size()) {
        const char16_t c = text[i];
        const bool hasNext = i + 1 < text.size();
        const char16_t next = hasNext ? text[i + 1] : 0;
        i += 1;
        if (lines && isLineBreak(c)) {
            out += "\r\n";
            if (c == '\r' && hasNext && next == '\n')
                i += 1;  // CR LF is one line break
        } else if (isEscape(c)) {
            const unsigned char byte = c & 0xFF;
            out += char(byte);
            // A duplicate right after it that would pair with it goes out as
            // another of its codes.
            const unsigned written = hasNext ? codeOf(next) : 0;
            if (leadsACode(byte) && written >= 0x200 && characterOf(byte, written >> 8) != 0) {
                if (const unsigned other = codeNotPairingWith(byte, next)) {
                    appendCode(out, other);
                    i += 1;
                }
            }
        } else if (isHighSurrogate(c) && hasNext && isLowSurrogate(next)) {
            out += '?';  // a character outside the basic plane: CP932 has none
            i += 1;
        } else if (codeOf(c) != 0) {
            appendCode(out, codeOf(c));
        } else {
            out += '?';
        }
    }
    return out;
}

}  // namespace

std::u16string decode(std::string_view bytes)
{
    return decodeBytes(bytes, false);
}

std::string encode(std::u16string_view text)
{
    return encodeCharacters(text, false);
}

std::u16string decodeText(std::string_view bytes)
{
    return decodeBytes(bytes, true);
}

std::string encodeText(std::u16string_view text)
{
    return encodeCharacters(text, true);
}

// What a box shows is what a write gives back: each stretch between line
// breaks is written and read back; the line breaks stay as they are.
std::u16string fit(std::u16string_view text)
{
    std::u16string out;
    std::size_t i = 0;
    while (i < text.size()) {
        const std::size_t start = i;
        while (i < text.size() && !isLineBreak(text[i]))
            ++i;
        const std::u16string back = decodeText(encode(text.substr(start, i - start)));
        // An escaped CR then an escaped LF read back as '\n'. After a kept
        // lone '\r' the two would pass for one CR LF line break where the
        // write has two, so that '\r' (and any lone '\r' right before it)
        // becomes '\n'.
        if (back.starts_with(u'\n')) {
            for (std::size_t q = out.size(); q > 0 && out[q - 1] == u'\r'; --q)
                out[q - 1] = u'\n';
        }
        out += back;
        if (i < text.size())
            out += text[i++];
    }
    return out;
}

}  // namespace sjis::reference
