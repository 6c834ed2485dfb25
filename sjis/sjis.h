// Lossless Shift-JIS (code page 932) <-> Unicode at the edges of the controls.
//
// Every valid CP932 code decodes to its character. A byte that does not start
// a valid code decodes to U+F700 | byte (kEscapeBase | byte) and encodes back
// to that byte, so any byte string survives decode -> encode unchanged, except
// the NEC/IBM duplicate codes, which come back as the preferred code. A
// character that CP932 cannot hold encodes to its best fit (U+301C -> 81 60,
// U+3094 ゔ -> 83 94 ヴ and the like) or to "?".
//
// Text is UTF-16 as char16_t, so the codec needs no toolkit: the windows pass
// a QString's own array (platform/sjisqt.h), bunzora-cli its own strings.
//
// reference.cpp states these rules plainly, a character at a time over the
// generated tables (sjis_tablegen.cpp); fast_codec.cpp is the version the
// program runs. The codec tests and the codec fuzz target hold the fast
// version to the reference.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace sjis {

// U+F700 | byte stands for a byte that is no character; U+F70D and U+F70A
// are a lone CR and a lone LF of a multi-line text.
inline constexpr char16_t kEscapeBase = 0xF700;
inline constexpr char16_t kLoneCR = kEscapeBase | '\r';
inline constexpr char16_t kLoneLF = kEscapeBase | '\n';

// True for U+F700..U+F7FF, the characters that stand for single bytes.
constexpr bool isEscape(char16_t c)
{
    return (c & 0xFF00) == kEscapeBase;
}

std::u16string decode(std::string_view bytes);
std::string encode(std::u16string_view text);

// The same for the text of a multi-line box, whose line breaks are '\n' while
// the bytes break lines with CR LF: decodeText turns each CR LF into '\n';
// encodeText turns each '\n' (and U+2029, the paragraph separator of a text
// document) into CR LF. A lone CR or LF decodes to U+F70D / U+F70A (no line
// break in the box) and encodes back to its byte; U+2028 and a lone '\r' are
// written as CR LF too.
std::u16string decodeText(std::string_view bytes);
std::string encodeText(std::u16string_view text);

// decode and decodeText into a caller's array, which must have room for
// bytes.size() characters (a byte gives at most one); they return how many
// were written. The windows decode straight into a QString this way.
std::size_t decodeInto(std::string_view bytes, char16_t* out);
std::size_t decodeTextInto(std::string_view bytes, char16_t* out);

// The text as it will come back after a write: decode(encode(text)), with
// line breaks kept. The controls apply it to what enters them, so what the
// author sees is what will be written.
std::u16string fit(std::u16string_view text);
// fit into a caller's array with room for text.size() characters (a fitted
// text is never longer); returns how many were written.
std::size_t fitInto(std::u16string_view text, char16_t* out);

// True when every character of text is written as itself (fit(text) == text).
bool fitsUnchanged(std::u16string_view text);

// What a one-line field keeps of a text put into it when it is empty, as the
// author would type or paste it (widgets/textfit.cpp applies the same rule
// to what enters a field): the text ends at its first character written as a
// line break or a NUL, an escape that stands for a byte of a file becomes
// "?", each character becomes what fit() gives for it, and only the whole
// characters that fit in maxBytes bytes are kept. The values the program
// takes from elsewhere for a field (a Windows executable's) go through it.
std::u16string fitLine(std::u16string_view text, std::size_t maxBytes);

// The same functions written to be read rather than to be fast
// (reference.cpp). They give the same answers as those above for every
// input; the program calls those.
namespace reference {
std::u16string decode(std::string_view bytes);
std::string encode(std::u16string_view text);
std::u16string decodeText(std::string_view bytes);
std::string encodeText(std::u16string_view text);
std::u16string fit(std::u16string_view text);
}  // namespace reference

}  // namespace sjis
