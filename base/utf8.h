// The rules of well-formed UTF-8, once, for every part that reads UTF-8 text:
// no overlong forms, no surrogates (U+D800..U+DFFF), nothing above U+10FFFF.
// The document core names files with it and bunzora-cli decodes its input
// with it; a fast path elsewhere takes its rules from here (leadOf) and its
// errors are this scanner's.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

namespace base::utf8 {

// Where well-formed UTF-8 stops: the offset of the first byte that does not
// belong to a well-formed sequence, or, when the text ends inside a sequence
// that was well-formed so far, the text's size with truncated set.
struct Error {
    std::size_t offset = 0;
    bool truncated = false;  // the text ends inside a character
};

// What a lead byte starts: the length of its sequence and the range of the
// second byte, which rules out overlong forms, surrogates and code points
// above U+10FFFF (every later byte is 80..BF). Length 0 for a byte that starts
// no sequence (a trail byte, C0, C1, F5..FF).
struct Lead {
    int length;
    unsigned char low, high;
};

constexpr Lead leadOf(unsigned char b)
{
    if (b < 0x80)
        return {1, 0, 0};
    if (b >= 0xC2 && b <= 0xDF)
        return {2, 0x80, 0xBF};
    if (b == 0xE0)
        return {3, 0xA0, 0xBF};
    if (b == 0xED)
        return {3, 0x80, 0x9F};
    if (b >= 0xE1 && b <= 0xEF)
        return {3, 0x80, 0xBF};
    if (b == 0xF0)
        return {4, 0x90, 0xBF};
    if (b >= 0xF1 && b <= 0xF3)
        return {4, 0x80, 0xBF};
    if (b == 0xF4)
        return {4, 0x80, 0x8F};
    return {0, 0, 0};
}

// True when b starts a three-byte sequence whose trail bytes may each be any
// of 80..BF (E1..EC, EE, EF: the usual CJK character), so that a fast path can
// take it whole once both trail bytes are 10xxxxxx.
constexpr bool takesAnyTrail3(unsigned char b)
{
    const Lead lead = leadOf(b);
    return lead.length == 3 && lead.low == 0x80 && lead.high == 0xBF;
}

// A character read from a text: its code point and how many bytes it took.
struct Char {
    char32_t code = 0;
    std::size_t length = 0;
};

// The character that starts at text[i] (i < text.size()), or where and how
// the text is not well-formed there.
inline std::optional<Error> next(std::string_view text, std::size_t i, Char& c)
{
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t n = text.size();
    const Lead lead = leadOf(p[i]);
    if (lead.length == 0)
        return Error{i, false};
    char32_t code = lead.length == 1 ? p[i]
        : lead.length == 2           ? (p[i] & 0x1F)
        : lead.length == 3           ? (p[i] & 0x0F)
                                     : (p[i] & 0x07);
    for (int k = 1; k < lead.length; ++k) {
        if (i + std::size_t(k) >= n)
            return Error{n, true};
        const unsigned char t = p[i + std::size_t(k)];
        const unsigned char low = k == 1 ? lead.low : 0x80;
        const unsigned char high = k == 1 ? lead.high : 0xBF;
        if (t < low || t > high)
            return Error{i, false};
        code = (code << 6) | (t & 0x3F);
    }
    c = {code, std::size_t(lead.length)};
    return std::nullopt;
}

// Where the first byte that is not well-formed UTF-8 is, or nothing when all
// of text is.
inline std::optional<Error> check(std::string_view text)
{
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    std::size_t i = 0;
    while (i < text.size()) {
        if (p[i] < 0x80) {
            ++i;
            continue;
        }
        Char c;
        if (auto error = next(text, i, c))
            return error;
        i += c.length;
    }
    return std::nullopt;
}

}  // namespace base::utf8
