// Small builders for readme texts in the tests.
#pragma once

#include "readme/readme.h"

#include <initializer_list>
#include <string>
#include <string_view>

namespace readme_test {

inline const std::string kSig(readme::kSignatureLine);
inline const std::string kSep(readme::kSeparatorLine);

// Label of field n (1..9).
inline std::string label(int n)
{
    return std::string(readme::kFields[n - 1].label);
}

// The lines joined with `brk`, no break after the last.
inline std::string join(std::initializer_list<std::string_view> lines, std::string_view brk = "\r\n")
{
    std::string out;
    bool first = true;
    for (std::string_view line : lines) {
        if (!first)
            out += brk;
        out += line;
        first = false;
    }
    return out;
}

// Nine distinct values, some with double-byte and half-width katakana bytes.
inline readme::FieldValues sampleValues()
{
    return {"Tool",
            "1.10",
            "\x8e\x52\x93\x63 \x91\xbe\x98\x59" /* 山田 太郎 */,
            "\xb8\xd8\xaf\xcc\xdf\xce\xde\xb0\xc4\xde" /* ｸﾘｯﾌﾟﾎﾞｰﾄﾞ, half-width */,
            "Windows 95/98",
            "2001/04/01",
            "LHA",
            "\x83\x74\x83\x8a\x81\x5b" /* フリー */,
            "C++Builder 5"};
}

}  // namespace readme_test
