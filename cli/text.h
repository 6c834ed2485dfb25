// Text at bunzora-cli's edges: UTF-8 in and out, UTF-16 (char16_t) inside,
// as the codec takes it; and how a character or a path is named in a message.
#pragma once

#include "base/utf8.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace cli {

// Where UTF-8 decoding stopped: the offset of the first byte that does not
// belong to a well-formed sequence (no overlong forms, no surrogates,
// nothing above U+10FFFF), or the size when the text ends inside a sequence.
// Every decoder here follows the one scanner's rules (base/utf8.h).
using Utf8Error = base::utf8::Error;

// Appends the UTF-16 of well-formed UTF-8 bytes to out, or returns where the
// first bad byte is (out then holds an unspecified part of the text).
std::optional<Utf8Error> appendUtf16(std::string_view utf8, std::u16string& out);

// Where the first bad byte is, or nothing when all of utf8 is well-formed.
std::optional<Utf8Error> checkUtf8(std::string_view utf8);

// The same as appendUtf16 written plainly, a character at a time: the fuzz target holds
// appendUtf16 to it.
std::optional<Utf8Error> appendUtf16Plainly(std::string_view utf8, std::u16string& out);

// The length of the longest prefix of bytes that ends with a whole UTF-8
// sequence: a sequence cut by the end of a piece read waits for the next one.
std::size_t wholeSequences(std::string_view bytes);

// "not UTF-8 text: line L, column C (byte 0xNN)", or "not UTF-8 text: line L
// ends inside a character". firstLine is the number of the line that utf8
// starts: a piece of a longer text, cut right after a line break, starts one.
std::string notUtf8(std::string_view utf8, const Utf8Error& error, std::size_t firstLine = 1);

// "line L, column C" of byte offset in UTF-8 bytes: lines end at LF, a CR LF or
// a lone CR; columns count characters from 1. firstLine as above.
std::string placeOf(std::string_view utf8, std::size_t offset, std::size_t firstLine = 1);

// UTF-16 as UTF-8. A lone surrogate is written as U+FFFD.
std::string toUtf8(std::u16string_view text);
void appendUtf8(std::string& out, char32_t c);

// text with its control characters shown as escapes, so that a file name or
// a readme cannot set a terminal's title or move its cursor: C0 controls and
// DEL as "\x1b", the C1 controls (U+0080 to U+009F) as "\u009b". With
// keepLines, LF and tab stay as they are (read's text on a terminal).
// Everything else, bad UTF-8 included, is left alone.
std::string escapeControls(std::string_view text, bool keepLines = false);

// "U+1F600 \"😀\"", or "U+0000" for what does not print.
std::string describe(char32_t c);

}  // namespace cli
