// The Shift-JIS codec over char16_t text. Until the codec itself takes
// char16_t, this forwards through its QString interface (codec.cpp).
#pragma once

#include <string>
#include <string_view>

namespace cli::codec {

constexpr bool isEscape(char16_t c)
{
    return (c & 0xFF00) == 0xF700;
}
std::u16string decode(std::string_view bytes);
std::string encode(std::u16string_view text);
std::u16string decodeText(std::string_view bytes);
std::string encodeText(std::u16string_view text);
bool fitsUnchanged(std::u16string_view text);

}  // namespace cli::codec
