// The field table, the fixed lines, and the signature step over logical lines.

#include "readme/readme.h"
#include "tests/readme/texts.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <ostream>
#include <string>

using namespace readme;
using namespace readme_test;

namespace {

std::string hex(std::string_view bytes)
{
    std::string out;
    char buf[4];
    for (unsigned char c : bytes) {
        std::snprintf(buf, sizeof buf, out.empty() ? "%02X" : " %02X", c);
        out += buf;
    }
    return out;
}

}  // namespace

TEST(ReadmeFieldTable, LabelsAreTheDocumentedShiftJisBytes)
{
    // Byte column of the field table, written out independently of the source.
    const char* expected[kFieldCount] = {
        "81 79 83 5C 20 83 74 83 67 20 96 BC 81 7A",  // 【ソ フト 名】
        "81 79 83 6F 81 5B 83 57 83 87 83 93 81 7A",  // 【バージョン】
        "81 79 92 98 8D EC 8C A0 81 40 8E D2 81 7A",  // 【著作権　者】
        "81 79 97 70 81 40 81 40 81 40 93 72 81 7A",  // 【用　　　途】
        "81 79 93 AE 8D EC 81 40 8A C2 8B AB 81 7A",  // 【動作　環境】
        "81 79 8D C5 8F 49 8D 58 90 56 93 FA 81 7A",  // 【最終更新日】
        "81 79 89 F0 93 80 81 40 95 FB 96 40 81 7A",  // 【解凍　方法】
        "81 79 8E ED 81 40 81 40 81 40 95 CA 81 7A",  // 【種　　　別】
        "81 79 8A 4A 94 AD 81 40 8A C2 8B AB 81 7A",  // 【開発　環境】
    };
    for (int n = 0; n < kFieldCount; ++n) {
        SCOPED_TRACE(n + 1);
        EXPECT_EQ(kFields[n].number, n + 1);
        EXPECT_EQ(kFields[n].label.size(), kLabelBytes);
        EXPECT_EQ(hex(kFields[n].label), expected[n]);
    }
}

TEST(ReadmeFieldTable, InputMethodsAndSettingsKeys)
{
    const InputMethod on = InputMethod::On, off = InputMethod::Off;
    const InputMethod modes[kFieldCount] = {on, off, on, on, off, off, on, on, on};
    const char* keys[kFieldCount] = {"", "", "cyosaku", "", "", "", "kaitou", "", "kaihatu"};
    for (int n = 0; n < kFieldCount; ++n) {
        SCOPED_TRACE(n + 1);
        EXPECT_EQ(kFields[n].inputMethod, modes[n]);
        EXPECT_EQ(kFields[n].settingsKey, keys[n]);
    }
}

TEST(ReadmeFixedLines, SeparatorSignatureAndExplanationLabel)
{
    EXPECT_EQ(kSeparatorLine, std::string(64, '-'));
    // "※このReadmeはBunzoraで作成されています。": 14 double-byte characters and
    // 13 ASCII letters; its first 14 bytes are "※このReadmeは".
    EXPECT_EQ(hex(kSignatureLine),
              "81 A6 82 B1 82 CC 52 65 61 64 6D 65 82 CD 42 75 6E 7A 6F 72 61 82 C5 8D EC 90 AC "
              "82 B3 82 EA 82 C4 82 A2 82 DC 82 B7 81 42");
    EXPECT_EQ(kSignatureLine.size(), 41u);
    EXPECT_EQ(kSignatureLine.substr(0, 14),
              "\x81\xa6\x82\xb1\x82\xcc"
              "Readme"
              "\x82\xcd");
    // "【その他説明】"
    EXPECT_EQ(hex(kExplanationLabel), "81 79 82 BB 82 CC 91 BC 90 E0 96 BE 81 7A");
}

// The signature step looks at the last logical line of the explanation: the
// text after its last CR LF, where a final CR LF opens no further line.
struct AppendixCase {
    const char* name;
    std::string explanation;
    std::string appendix;

    friend void PrintTo(const AppendixCase& c, std::ostream* os) { *os << c.name; }
};

class ReadmeSignatureAppendix : public ::testing::TestWithParam<AppendixCase> { };

TEST_P(ReadmeSignatureAppendix, AppendsWhatTheLastLogicalLineNeeds)
{
    const AppendixCase& c = GetParam();
    EXPECT_EQ(signatureAppendix(c.explanation), c.appendix);
    // Whatever was appended, the result is signed: a second step adds nothing.
    EXPECT_EQ(signatureAppendix(c.explanation + c.appendix), "");
}

const std::string kAfterBreak = "\r\n" + kSig + "\r\n";
const std::string kInsideLine = "\r\n\r\n" + kSig;

INSTANTIATE_TEST_SUITE_P(
    Cases, ReadmeSignatureAppendix,
    ::testing::Values(AppendixCase{"Empty", "", kAfterBreak},
                      AppendixCase{"OnlyALineBreak", "\r\n", kAfterBreak},
                      AppendixCase{"EndsInsideALine", "abc", kInsideLine},
                      AppendixCase{"EndsWithALineBreak", "abc\r\n", kAfterBreak},
                      AppendixCase{"SignatureAlone", kSig, ""},
                      AppendixCase{"SignatureAsLastLine", "abc\r\n\r\n" + kSig, ""},
                      AppendixCase{"SignatureThenOneBreak", "abc\r\n" + kSig + "\r\n", ""},
                      AppendixCase{"SignatureThenTwoBreaks", kSig + "\r\n\r\n", kAfterBreak},
                      AppendixCase{"WordBeforeSignature", "abc\r\nx" + kSig, kInsideLine},
                      AppendixCase{"SpaceAfterSignature", "abc\r\n" + kSig + " ", kInsideLine},
                      AppendixCase{"SignatureAfterLoneLF", "abc\n" + kSig, kInsideLine},
                      AppendixCase{"SignatureAfterLoneCR", "abc\r" + kSig, kInsideLine},
                      // A long last line is one logical line, however the box wraps it.
                      AppendixCase{"LongLineEndingWithSignature", std::string(300, 'x') + kSig, kInsideLine},
                      AppendixCase{"TruncatedSignature", kSig.substr(0, 40), kInsideLine},
                      AppendixCase{"SignatureFollowedByCRLFCRLine", kSig + "\r\n\r", kInsideLine}),
    [](const ::testing::TestParamInfo<AppendixCase>& info) { return std::string(info.param.name); });

TEST(ReadmeSignatureStep, TwoBreaksAfterSignatureGiveSignatureTwoEmptyLinesSignature)
{
    const std::string box = "abc\r\n" + kSig + "\r\n\r\n";
    EXPECT_EQ(box + std::string(signatureAppendix(box)), "abc\r\n" + kSig + "\r\n\r\n\r\n" + kSig + "\r\n");
}
