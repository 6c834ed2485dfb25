// The codec against the system's own code page 932 (MultiByteToWideChar and
// WideCharToMultiByte): on Windows, Microsoft's tables; under Wine, Wine's
// copy of them. Every code the system decodes to one character decodes to
// that character here, and that character is written back as the code the
// system writes for it (the preferred one of the NEC/IBM duplicates).
#include "sjis/sjis.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <string>

namespace {

// The system's character for a one- or two-byte code, or 0 when it has none.
char16_t systemDecode(const std::string& code)
{
    wchar_t out[4];
    const int n =
        MultiByteToWideChar(932, MB_ERR_INVALID_CHARS, code.data(), static_cast<int>(code.size()), out, 4);
    return n == 1 ? static_cast<char16_t>(out[0]) : 0;
}

std::string systemEncode(char16_t c)
{
    const wchar_t in[1] = {static_cast<wchar_t>(c)};
    char out[4];
    BOOL usedDefault = FALSE;
    const int n = WideCharToMultiByte(932, WC_NO_BEST_FIT_CHARS, in, 1, out, 4, nullptr, &usedDefault);
    return n > 0 && !usedDefault ? std::string(out, static_cast<std::size_t>(n)) : std::string();
}

TEST(CodecAgainstWindows, EveryCodeTheSystemDecodes)
{
    int checked = 0;
    for (int lead = 0x01; lead <= 0xFC; ++lead) {
        const bool isLead = (lead >= 0x81 && lead <= 0x9F) || (lead >= 0xE0 && lead <= 0xFC);
        for (int trail = isLead ? 0x40 : -1; trail <= (isLead ? 0xFC : -1); ++trail) {
            std::string code(1, static_cast<char>(lead));
            if (trail >= 0)
                code += static_cast<char>(trail);
            const char16_t expected = systemDecode(code);
            // Single bytes the system passes through unchanged (0x80, 0xA0,
            // 0xFD..) are not characters of the code page: the codec keeps
            // them as escapes, so that they are written back as themselves.
            if (expected == 0 || (code.size() == 1 && lead >= 0x80 && expected == lead))
                continue;
            ++checked;
            EXPECT_EQ(sjis::decode(code), std::u16string(1, expected)) << std::hex << lead << " " << trail;
            const std::string back = systemEncode(expected);
            if (!back.empty()) {
                EXPECT_EQ(sjis::encode(std::u16string(1, expected)), back)
                    << std::hex << lead << " " << trail;
            }
        }
    }
    EXPECT_GT(checked, 7000);
}

}  // namespace
