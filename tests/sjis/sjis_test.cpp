// Tests of the lossless code page 932 codec.
//
// The table comes from the C library's converter; ICU's "windows-31j" table,
// reached through QStringDecoder/QStringEncoder, is an independent copy of the
// same code page and serves here as the check on the 2-byte codes (but
// not for single bytes, where ICU swaps 0x1A, 0x1C and 0x7F).
#include "sjis/sjis.h"

#include <QStringDecoder>
#include <QStringEncoder>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <ostream>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace {

// Text as the codec takes and gives it.
using Text = std::u16string;

std::string bytes(std::initializer_list<int> values)
{
    std::string s;
    for (int v : values)
        s.push_back(static_cast<char>(v));
    return s;
}

Text chars(std::initializer_list<char16_t> values)
{
    return Text(values);
}

std::string hex(const std::string& s)
{
    std::string out;
    char buf[4];
    for (unsigned char c : s) {
        std::snprintf(buf, sizeof buf, "%02X ", c);
        out += buf;
    }
    return out;
}

std::string hex(std::u16string_view s)
{
    std::string out;
    char buf[8];
    for (char16_t c : s) {
        std::snprintf(buf, sizeof buf, "%04X ", unsigned(c));
        out += buf;
    }
    return out;
}

bool isEscape(char16_t c)
{
    return (c & 0xFF00) == 0xF700;
}

// The 2-byte strings that decode to one character (the valid 2-byte codes).
std::vector<std::string> twoByteCodes()
{
    std::vector<std::string> codes;
    for (int lead = 0x80; lead < 0x100; ++lead)
        for (int trail = 0; trail < 0x100; ++trail) {
            std::string b = bytes({lead, trail});
            Text s = sjis::decode(b);
            if (s.size() == 1 && !isEscape(s[0]))
                codes.push_back(b);
        }
    return codes;
}

// ---------------------------------------------------------------------------
// Single bytes

TEST(SjisSingleByte, EveryByteRoundTripsAndDecodesAsExpected)
{
    for (int b = 0; b < 0x100; ++b) {
        SCOPED_TRACE(b);
        std::string in = bytes({b});
        Text s = sjis::decode(in);
        ASSERT_EQ(s.size(), 1u);
        char16_t c = s[0];
        if (b < 0x80)
            EXPECT_EQ(c, b);  // ASCII, NUL and 0x1A/0x1C/0x7F included
        else if (b >= 0xA1 && b <= 0xDF)
            EXPECT_EQ(c, 0xFF61 + (b - 0xA1));  // half-width katakana
        else
            EXPECT_EQ(c, 0xF700 | b);  // a lead byte alone, or 0x80, 0xA0, 0xFD..0xFF
        EXPECT_EQ(sjis::encode(s), in);
    }
}

TEST(SjisSingleByte, ControlBytesThatIcuSwapsStayThemselves)
{
    const std::string in = bytes({0x1A, 0x1C, 0x7F, 0x00, 'a'});
    const Text text = chars({0x1A, 0x1C, 0x7F, 0x00, 'a'});
    EXPECT_EQ(sjis::decode(in), text);
    EXPECT_EQ(sjis::encode(text), in);
}

// ---------------------------------------------------------------------------
// Two bytes

TEST(SjisTwoBytes, EveryCodeMatchesWindows31j)
{
    std::vector<std::string> codes = twoByteCodes();
    // JIS X 0208, NEC row 13, NEC-selected and IBM extensions, user-defined area
    EXPECT_EQ(codes.size(), 6879u + 83u + 374u + 388u + 1880u);
    for (int lead = 0x80; lead < 0x100; ++lead)
        for (int trail = 0; trail < 0x100; ++trail) {
            std::string b = bytes({lead, trail});
            QStringDecoder icu("windows-31j", QStringDecoder::Flag::Stateless);
            QString expected = icu.decode(QByteArrayView(b.data(), 2));
            if (icu.hasError() || expected.size() != 1)
                continue;  // not one code for ICU either
            EXPECT_EQ(sjis::decode(b), expected.toStdU16String()) << hex(b);
        }
    for (const std::string& b : codes) {
        QStringDecoder icu("windows-31j", QStringDecoder::Flag::Stateless);
        QString expected = icu.decode(QByteArrayView(b.data(), 2));
        EXPECT_FALSE(icu.hasError()) << hex(b) << " decodes here but not in ICU";
        EXPECT_EQ(expected.size(), 1) << hex(b);
    }
}

TEST(SjisTwoBytes, EveryCharacterEncodesToThePreferredCodeOfWindows31j)
{
    for (const std::string& b : twoByteCodes()) {
        Text s = sjis::decode(b);
        QStringEncoder icu("windows-31j", QStringEncoder::Flag::Stateless);
        QByteArray expected = icu.encode(QStringView(s));
        ASSERT_FALSE(icu.hasError()) << hex(b);
        EXPECT_EQ(sjis::encode(s), expected.toStdString()) << hex(b);
    }
}

TEST(SjisTwoBytes, AllTwoByteStringsRoundTripExceptThe398Duplicates)
{
    int duplicates = 0;
    std::set<int> duplicateLeads;
    for (int first = 0; first < 0x100; ++first)
        for (int second = 0; second < 0x100; ++second) {
            std::string in = bytes({first, second});
            Text s = sjis::decode(in);
            std::string out = sjis::encode(s);
            if (out == in)
                continue;
            // Only a duplicate code may change, into the other code of its
            // character.
            ASSERT_EQ(s.size(), 1u) << hex(in);
            ASSERT_FALSE(isEscape(s[0])) << hex(in);
            ASSERT_EQ(out.size(), 2u) << hex(in);
            EXPECT_EQ(sjis::decode(out), s) << hex(in) << "-> " << hex(out);
            EXPECT_EQ(sjis::encode(sjis::decode(out)), out) << hex(out) << "is not preferred";
            ++duplicates;
            duplicateLeads.insert(first);
        }
    EXPECT_EQ(duplicates, 398);
    EXPECT_EQ(duplicateLeads, (std::set<int>{0x87, 0xED, 0xEE, 0xFA}));
}

// A lead byte that nothing valid follows is kept as an escaped byte. A
// duplicate code right after it must not be written as a preferred code whose
// first byte the escaped byte would take as its trail: the write would read
// back as another character. Every lead byte before every duplicate code.
TEST(SjisTwoBytes, DuplicateAfterAnEscapedLeadReadsBackTheSame)
{
    int checked = 0;
    for (int lead = 0x81; lead <= 0xFC; ++lead)
        for (int first = 0x81; first <= 0xFC; ++first)
            for (int second = 0x40; second <= 0xFC; ++second) {
                const std::string dup = bytes({first, second});
                const Text d = sjis::decode(dup);
                if (d.size() != 1 || isEscape(d[0]) || sjis::encode(d) == dup)
                    continue;  // not a duplicate code
                const std::string in = bytes({lead}) + dup;
                const Text s = sjis::decode(in);
                if (s.size() != 2 || !isEscape(s[0]))
                    continue;  // the lead byte pairs with the code's first byte
                const std::string out = sjis::encode(s);
                ASSERT_EQ(sjis::decode(out), s) << hex(in) << "-> " << hex(out);
                ASSERT_EQ(sjis::decodeText(sjis::encodeText(s)), s) << hex(in);
                ++checked;
            }
    EXPECT_GT(checked, 0);
    // The case the fuzzer found: 87 FA 4E is written as it was read, not as
    // 87 87 58 (another character and "X").
    EXPECT_EQ(sjis::encode(sjis::decode(bytes({0x87, 0xFA, 0x4E}))), bytes({0x87, 0xFA, 0x4E}));
}

struct Duplicate {
    const char* name;
    std::string code;
    std::string preferred;
};

// Test names show the row's name, not its bytes.
void PrintTo(const Duplicate& row, std::ostream* os)
{
    *os << row.name;
}

class SjisDuplicate : public testing::TestWithParam<Duplicate> { };

TEST_P(SjisDuplicate, ComesBackAsThePreferredCode)
{
    const Duplicate& d = GetParam();
    Text s = sjis::decode(d.code);
    EXPECT_EQ(s, sjis::decode(d.preferred));
    EXPECT_EQ(sjis::encode(s), d.preferred);
}

INSTANTIATE_TEST_SUITE_P(Windows, SjisDuplicate,
                         testing::Values(
                             // NEC row 13 characters that JIS X 0208 also has -> the JIS X 0208 code
                             Duplicate{"ApproximatelyEqual", bytes({0x87, 0x90}), bytes({0x81, 0xE0})},
                             Duplicate{"Because", bytes({0x87, 0x9A}), bytes({0x81, 0xE6})},
                             Duplicate{"Union", bytes({0x87, 0x9C}), bytes({0x81, 0xBE})},
                             // NEC-selected IBM extensions -> the IBM extension code
                             Duplicate{"NecSelectedKanjiFirst", bytes({0xED, 0x40}), bytes({0xFA, 0x5C})},
                             Duplicate{"NecSelectedKanjiLast", bytes({0xEE, 0xEC}), bytes({0xFC, 0x4B})},
                             Duplicate{"NecSelectedSmallRomanOne", bytes({0xEE, 0xEF}), bytes({0xFA, 0x40})},
                             Duplicate{"NecSelectedNotSign", bytes({0xEE, 0xF9}), bytes({0x81, 0xCA})},
                             // IBM extensions that NEC row 13 or JIS X 0208 has -> that code
                             Duplicate{"IbmRomanOne", bytes({0xFA, 0x4A}), bytes({0x87, 0x54})},
                             Duplicate{"IbmNotSign", bytes({0xFA, 0x54}), bytes({0x81, 0xCA})},
                             Duplicate{"IbmCorporation", bytes({0xFA, 0x58}), bytes({0x87, 0x8A})},
                             Duplicate{"IbmBecause", bytes({0xFA, 0x5B}), bytes({0x81, 0xE6})}),
                         [](const testing::TestParamInfo<Duplicate>& info) { return info.param.name; });

// ---------------------------------------------------------------------------
// Bytes that are no character

struct Undecodable {
    const char* name;
    std::string in;
    Text decoded;
};

// Test names show the row's name, not its bytes.
void PrintTo(const Undecodable& row, std::ostream* os)
{
    *os << row.name;
}

class SjisUndecodable : public testing::TestWithParam<Undecodable> { };

TEST_P(SjisUndecodable, DecodesToEscapesAndEncodesBack)
{
    const Undecodable& u = GetParam();
    EXPECT_EQ(sjis::decode(u.in), u.decoded) << hex(sjis::decode(u.in));
    EXPECT_EQ(sjis::encode(u.decoded), u.in);
}

INSTANTIATE_TEST_SUITE_P(
    Bytes, SjisUndecodable,
    testing::Values(
        // 82 41 is no code: the 'A' is kept, not swallowed with the lead byte
        Undecodable{"InvalidTrailKept", bytes({0x82, 0x41}), chars({0xF782, 'A'})},
        Undecodable{"LoneLeadAtEnd", bytes({'a', 0x81}), chars({'a', 0xF781})},
        Undecodable{"LeadBeforeLineBreak", bytes({0x81, 0x0D, 0x0A}), chars({0xF781, '\r', '\n'})},
        Undecodable{"LeadBeforeNul", bytes({0x81, 0x00}), chars({0xF781, 0})},
        Undecodable{"UndefinedRowThenCode", bytes({0x85, 0x81, 0x40}), chars({0xF785, 0x3000})},
        Undecodable{"LeadThenKatakana", bytes({0x81, 0xFD, 0xB1}), chars({0xF781, 0xF7FD, 0xFF71})},
        Undecodable{"UndefinedSingles", bytes({0x80, 0xA0, 0xFD, 0xFE, 0xFF}),
                    chars({0xF780, 0xF7A0, 0xF7FD, 0xF7FE, 0xF7FF})}),
    [](const testing::TestParamInfo<Undecodable>& info) { return info.param.name; });

// ---------------------------------------------------------------------------
// Random byte strings

std::string randomBytes(std::mt19937& rng, bool withDuplicateRows)
{
    std::uniform_int_distribution<int> length(0, 48);
    std::uniform_int_distribution<int> byte(0, 255);
    std::string s;
    for (int n = length(rng); n > 0; --n) {
        int b = byte(rng);
        if (!withDuplicateRows && (b == 0x87 || b == 0xED || b == 0xEE || b == 0xFA))
            b = 0x81;
        s.push_back(static_cast<char>(b));
    }
    return s;
}

TEST(SjisRandom, ByteStringsRoundTrip)
{
    const unsigned seed = std::random_device{}();
    std::printf("random seed: %u\n", seed);
    SCOPED_TRACE(testing::Message() << "seed " << seed);
    std::mt19937 rng(seed);
    for (int i = 0; i < 20000; ++i) {
        // Without the rows that hold duplicate codes, every string comes back.
        std::string b = randomBytes(rng, false);
        ASSERT_EQ(sjis::encode(sjis::decode(b)), b) << hex(b);
        ASSERT_EQ(sjis::encodeText(sjis::decodeText(b)), b) << hex(b);
        // With them, a duplicate code becomes its preferred code, of the same
        // length (which may then join an escaped lead byte before it).
        std::string any = randomBytes(rng, true);
        std::string out = sjis::encode(sjis::decode(any));
        ASSERT_EQ(out.size(), any.size()) << hex(any);
        if (out != any) {
            ASSERT_NE(any.find_first_of("\x87\xED\xEE\xFA"), std::string::npos) << hex(any);
        }
    }
}

// Over 600 KB of codes of every kind, mixed at random, with now and then a long
// stretch of 2-byte codes where the decoder finds no place to cut.
std::string mixedBytes(std::mt19937& rng)
{
    const std::vector<std::string> tokens = {"a",
                                             "Z",
                                             " ",
                                             "0",
                                             "@",
                                             "~",
                                             "\x5C",
                                             bytes({0xB1}),
                                             bytes({0xDF}),
                                             bytes({0xA1}),
                                             bytes({0x82, 0xA0}),
                                             bytes({0x8A, 0xBF}),
                                             bytes({0x81, 0x40}),
                                             bytes({0xE0, 0x40}),
                                             bytes({0xFC, 0x4B}),
                                             bytes({0x87, 0x90}),
                                             bytes({0xF0, 0x40}),
                                             "\r\n",
                                             "\n",
                                             "\r",
                                             bytes({0x80}),
                                             bytes({0xFF}),
                                             bytes({0x81, 0x20}),
                                             bytes({0x81}),
                                             bytes({0x00})};
    std::uniform_int_distribution<size_t> pick(0, tokens.size() - 1);
    std::string big;
    while (big.size() < 600000) {
        if (rng() % 8 == 0) {
            // A long stretch of 2-byte codes: no place to cut it.
            for (int i = 0; i < 12000; ++i)
                big += bytes({0x88 + int(rng() % 8), 0x9F + int(rng() % 90)});
        }
        for (int i = 0; i < 30000; ++i)
            big += tokens[pick(rng)];
    }
    return big;
}

// Large inputs are decoded in blocks, by several chains side by side where the
// kind of character keeps changing: they must give what short pieces give.
TEST(SjisRandom, LargeInputsDecodeAsTheirLines)
{
    const unsigned seed = std::random_device{}();
    std::printf("random seed: %u\n", seed);
    SCOPED_TRACE(testing::Message() << "seed " << seed);
    std::mt19937 rng(seed);
    const std::string big = mixedBytes(rng);
    Text plain, text;
    for (size_t start = 0; start < big.size();) {
        // After an LF a character starts, and no CR LF is cut.
        size_t lf = big.find('\n', start);
        size_t stop = lf == std::string::npos ? big.size() : lf + 1;
        std::string_view line(big.data() + start, stop - start);
        plain += sjis::decode(line);
        text += sjis::decodeText(line);
        start = stop;
    }
    ASSERT_EQ(sjis::decode(big), plain);
    ASSERT_EQ(sjis::decodeText(big), text);
    Text decoded = sjis::decode(big);
    ASSERT_EQ(sjis::decode(sjis::encode(decoded)), decoded);
    ASSERT_EQ(sjis::decodeText(sjis::encodeText(text)), text);
}

// ---------------------------------------------------------------------------
// Characters

struct Known {
    const char* name;
    char16_t ch;
    std::string code;
};

// Test names show the row's name, not its bytes.
void PrintTo(const Known& row, std::ostream* os)
{
    *os << row.name;
}

class SjisKnown : public testing::TestWithParam<Known> { };

TEST_P(SjisKnown, DecodesAndEncodes)
{
    const Known& k = GetParam();
    EXPECT_EQ(sjis::decode(k.code), Text(1, k.ch));
    EXPECT_EQ(sjis::encode(Text(1, k.ch)), k.code);
}

INSTANTIATE_TEST_SUITE_P(Characters, SjisKnown,
                         testing::Values(Known{"IdeographicSpace", 0x3000, bytes({0x81, 0x40})},
                                         Known{"LenticularBracket", 0x3010, bytes({0x81, 0x79})},
                                         Known{"ClosingLenticularBracket", 0x3011, bytes({0x81, 0x7A})},
                                         Known{"ReferenceMark", 0x203B, bytes({0x81, 0xA6})},
                                         Known{"BlackSquare", 0x25A0, bytes({0x81, 0xA1})},
                                         Known{"BlackCircle", 0x25CF, bytes({0x81, 0x9C})},
                                         Known{"HiraganaA", 0x3042, bytes({0x82, 0xA0})},
                                         Known{"Kanji", 0x6F22, bytes({0x8A, 0xBF})},
                                         Known{"FullwidthTilde", 0xFF5E, bytes({0x81, 0x60})},
                                         Known{"FullwidthMinus", 0xFF0D, bytes({0x81, 0x7C})},
                                         Known{"Backslash", 0x5C, bytes({0x5C})},
                                         Known{"Tilde", 0x7E, bytes({0x7E})},
                                         Known{"HalfwidthKatakanaA", 0xFF71, bytes({0xB1})},
                                         Known{"UserDefinedFirst", 0xE000, bytes({0xF0, 0x40})},
                                         Known{"UserDefinedLast", 0xE757, bytes({0xF9, 0xFC})}),
                         [](const testing::TestParamInfo<Known>& info) { return info.param.name; });

struct Written {
    const char* name;
    Text text;
    std::string code;
};

// Test names show the row's name, not its bytes.
void PrintTo(const Written& row, std::ostream* os)
{
    *os << row.name;
}

class SjisWritten : public testing::TestWithParam<Written> { };

TEST_P(SjisWritten, EncodesAsWindows)
{
    const Written& w = GetParam();
    EXPECT_EQ(sjis::encode(w.text), w.code) << hex(sjis::encode(w.text));
}

INSTANTIATE_TEST_SUITE_P(BestFit, SjisWritten,
                         testing::Values(Written{"WaveDash", chars({0x301C}), bytes({0x81, 0x60})},
                                         Written{"DoubleVerticalLine", chars({0x2016}), bytes({0x81, 0x61})},
                                         Written{"MinusSign", chars({0x2212}), bytes({0x81, 0x7C})},
                                         Written{"Cent", chars({0x00A2}), bytes({0x81, 0x91})},
                                         Written{"Pound", chars({0x00A3}), bytes({0x81, 0x92})},
                                         Written{"Not", chars({0x00AC}), bytes({0x81, 0xCA})},
                                         Written{"Yen", chars({0x00A5}), bytes({0x5C})},
                                         Written{"Overline", chars({0x203E}), bytes({0x7E})},
                                         // Windows writes ゔ as ヴ
                                         Written{"HiraganaVu", chars({0x3094}), bytes({0x83, 0x94})}),
                         [](const testing::TestParamInfo<Written>& info) { return info.param.name; });

INSTANTIATE_TEST_SUITE_P(
    Unmappable, SjisWritten,
    testing::Values(Written{"KanjiOutsideCp932", chars({'a', 0x4E02, 'b'}), "a?b"},
                    Written{"EAcute", chars({0x00E9}), "?"},
                    Written{"EmDash", chars({0x2014}), "?"},  // iconv writes 81 5C; Windows does not
                    Written{"EmojiIsOneCodePoint", chars({'a', 0xD83D, 0xDE00, 'b'}), "a?b"},
                    Written{"TwoEmoji", chars({0xD83D, 0xDE00, 0xD83D, 0xDE00}), "??"},
                    Written{"LoneHighSurrogate", chars({0xD83D, 'x'}), "?x"},
                    Written{"LoneLowSurrogate", chars({0xDE00, 'x'}), "?x"},
                    Written{"TwoHighSurrogates", chars({0xD83D, 0xD83D, 0xDE00}), "??"},
                    Written{"HighSurrogateAtEnd", chars({'x', 0xD83D}), "x?"},
                    Written{"ParagraphSeparatorOutsideText", chars({0x2029}), "?"},
                    Written{"ReplacementCharacter", chars({0xFFFD}), "?"}),
    [](const testing::TestParamInfo<Written>& info) { return info.param.name; });

// ---------------------------------------------------------------------------
// Line breaks

struct Lines {
    const char* name;
    std::string in;
    Text text;
};

// Test names show the row's name, not its bytes.
void PrintTo(const Lines& row, std::ostream* os)
{
    *os << row.name;
}

class SjisLines : public testing::TestWithParam<Lines> { };

TEST_P(SjisLines, DecodeTextAndBack)
{
    const Lines& l = GetParam();
    EXPECT_EQ(sjis::decodeText(l.in), l.text) << hex(sjis::decodeText(l.in));
    EXPECT_EQ(sjis::encodeText(l.text), l.in) << hex(sjis::encodeText(l.text));
}

INSTANTIATE_TEST_SUITE_P(
    Bytes, SjisLines,
    testing::Values(Lines{"CrLf", "a\r\nb\r\n", u"a\nb\n"}, Lines{"EmptyLines", "\r\n\r\n", u"\n\n"},
                    Lines{"LoneCrIsKept", "a\rb", chars({'a', 0xF70D, 'b'})},
                    Lines{"LoneLfIsKept", "a\nb", chars({'a', 0xF70A, 'b'})},
                    Lines{"CrBeforeCrLf", "\r\r\n", chars({0xF70D, '\n'})},
                    Lines{"LfAfterCrLf", "\r\n\n", chars({'\n', 0xF70A})},
                    Lines{"LfCr", "\n\r", chars({0xF70A, 0xF70D})},
                    Lines{"CrAtEnd", "x\r", chars({'x', 0xF70D})},
                    Lines{"JapaneseLines", bytes({0x81, 0x79, 0x0D, 0x0A, 0x81, 0xA6}),
                          chars({0x3010, '\n', 0x203B})},
                    Lines{"LeadByteBeforeCrLf", bytes({0x81, 0x0D, 0x0A}), chars({0xF781, '\n'})}),
    [](const testing::TestParamInfo<Lines>& info) { return info.param.name; });

TEST(SjisLines, EveryLineBreakOfTheTextIsWrittenCrLf)
{
    EXPECT_EQ(sjis::encodeText(chars({'a', 0x2029, 'b', 0x2028, 'c'})), "a\r\nb\r\nc");
    EXPECT_EQ(sjis::encodeText(u"a\rb\r\nc\n\rd"), "a\r\nb\r\nc\r\n\r\nd");
    // decode and encode leave line breaks alone
    EXPECT_EQ(sjis::decode("a\r\nb\rc\n"), u"a\r\nb\rc\n");
    EXPECT_EQ(sjis::encode(u"a\r\nb\rc\n"), "a\r\nb\rc\n");
}

// ---------------------------------------------------------------------------
// fit and fitsUnchanged

struct Fit {
    const char* name;
    Text text;
    Text fitted;
};

// Test names show the row's name, not its bytes.
void PrintTo(const Fit& row, std::ostream* os)
{
    *os << row.name;
}

class SjisFit : public testing::TestWithParam<Fit> { };

TEST_P(SjisFit, ShowsWhatAWriteGivesBack)
{
    const Fit& f = GetParam();
    EXPECT_EQ(sjis::fit(f.text), f.fitted) << hex(sjis::fit(f.text));
    EXPECT_EQ(sjis::fitsUnchanged(f.text), f.text == f.fitted);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, SjisFit,
    testing::Values(Fit{"Empty", u"", u""},
                    Fit{"Ascii", u"Version 1.10 (c) 2024\t~\\", u"Version 1.10 (c) 2024\t~\\"},
                    Fit{"Japanese", chars({0x3010, 0x30C6, 0x30B9, 0x30C8, 0x3011, 0xFF71, 0x3000}),
                        chars({0x3010, 0x30C6, 0x30B9, 0x30C8, 0x3011, 0xFF71, 0x3000})},
                    Fit{"BestFit", chars({'x', 0x301C, 0x00A5}), chars({'x', 0xFF5E, '\\'})},
                    Fit{"HiraganaVuShowsAsKatakana", chars({0x3094, 0x3042}), chars({0x30F4, 0x3042})},
                    Fit{"Unmappable", chars({0x4E02, 0xD83D, 0xDE00, 'z'}), u"??z"},
                    Fit{"LineBreaksKept", chars({'a', 0x2029, 'b', '\n', 'c', '\r', 'd', 0x2028, 0x301C}),
                        chars({'a', 0x2029, 'b', '\n', 'c', '\r', 'd', 0x2028, 0xFF5E})},
                    Fit{"LoneEscapeKept", chars({0xF781, ' '}), chars({0xF781, ' '})},
                    Fit{"EscapeJoinsNextCharacter", chars({0xF781, '@'}), chars({0x3000})},
                    Fit{"EscapeJoinsNextEscape", chars({0xF782, 0xF7A0}), chars({0x3042})},
                    Fit{"EscapeOfAsciiByte", chars({0xF741}), u"A"},
                    Fit{"EscapeOfKatakanaByte", chars({0xF7B1}), chars({0xFF71})},
                    Fit{"EscapedCrLfIsALineBreak", chars({0xF70D, 0xF70A}), u"\n"},
                    Fit{"EscapedCrBeforeBreak", chars({0xF70D, '\n'}), chars({0xF70D, '\n'})},
                    Fit{"EscapedCrLfAfterCr", chars({'\r', 0xF70D, 0xF70A}), u"\n\n"},
                    Fit{"EscapedCrLfAfterCrs", chars({'\r', '\r', 0xF70D, 0xF70A}), u"\n\n\n"}),
    [](const testing::TestParamInfo<Fit>& info) { return info.param.name; });

// Characters of every kind the encoder treats apart: ASCII, line breaks,
// 2-byte codes, half-width katakana, best fits, characters without a code,
// a surrogate pair, escapes that pair with their neighbours, a duplicate.
const std::vector<char16_t> kCharacterPool = {'a',    ' ',    '@',    '\n',   '\r',   0x2028, 0x2029,
                                              0x3000, 0x3042, 0x6F22, 0xFF71, 0x301C, 0x00A5, 0x2212,
                                              0x4E02, 0x00E9, 0xD83D, 0xDE00, 0xF781, 0xF782, 0xF7A0,
                                              0xF70D, 0xF70A, 0xF741, 0xF7FF, 0xE000, 0x2252, 0x2170};

TEST(SjisFit, RandomTextsFitOnceAndForAll)
{
    const std::vector<char16_t>& pool = kCharacterPool;
    const unsigned seed = std::random_device{}();
    std::printf("random seed: %u\n", seed);
    SCOPED_TRACE(testing::Message() << "seed " << seed);
    std::mt19937 rng(seed);
    std::uniform_int_distribution<size_t> pick(0, pool.size() - 1);
    std::uniform_int_distribution<int> length(0, 12);
    for (int i = 0; i < 20000; ++i) {
        Text text;
        for (int n = length(rng); n > 0; --n)
            text += pool[pick(rng)];
        Text fitted = sjis::fit(text);
        ASSERT_EQ(sjis::fitsUnchanged(text), fitted == text) << hex(text);
        ASSERT_EQ(sjis::fit(fitted), fitted) << hex(text);
        ASSERT_TRUE(sjis::fitsUnchanged(fitted)) << hex(text);
        // What is written of the fitted text is what is written of the text.
        ASSERT_EQ(sjis::encodeText(fitted), sjis::encodeText(text)) << hex(text);
    }
}

// ---------------------------------------------------------------------------
// The codec the program runs against its reference version (reference.cpp)

TEST(SjisReference, EveryShortInputAgrees)
{
    for (int first = 0; first < 0x100; ++first) {
        for (int second = -1; second < 0x100; ++second) {
            const std::string b = second < 0 ? bytes({first}) : bytes({first, second});
            ASSERT_EQ(sjis::decode(b), sjis::reference::decode(b)) << hex(b);
            ASSERT_EQ(sjis::decodeText(b), sjis::reference::decodeText(b)) << hex(b);
        }
    }
    for (int u = 0; u < 0x10000; ++u) {
        const Text c(1, char16_t(u));
        ASSERT_EQ(sjis::encode(c), sjis::reference::encode(c)) << hex(c);
        ASSERT_EQ(sjis::encodeText(c), sjis::reference::encodeText(c)) << hex(c);
        ASSERT_EQ(sjis::fit(c), sjis::reference::fit(c)) << hex(c);
    }
    // An escaped byte before each duplicate character, which then may go out
    // as another of its codes.
    for (const std::string& code : twoByteCodes()) {
        const Text duplicate = sjis::decode(code);
        if (sjis::encode(duplicate) == code)
            continue;
        for (int b = 0x80; b < 0x100; ++b) {
            const Text text = Text(1, char16_t(0xF700 | b)) + duplicate;
            ASSERT_EQ(sjis::encode(text), sjis::reference::encode(text)) << hex(text);
            ASSERT_EQ(sjis::fit(text), sjis::reference::fit(text)) << hex(text);
        }
    }
}

// Long inputs cross the decoder's blocks and parallel chains and the
// encoder's pieces. Compared whole, without printing them when they differ.
TEST(SjisReference, LongMixedInputsAgree)
{
    const unsigned seed = std::random_device{}();
    std::printf("random seed: %u\n", seed);
    SCOPED_TRACE(testing::Message() << "seed " << seed);
    std::mt19937 rng(seed);
    const std::string big = mixedBytes(rng);
    const Text decoded = sjis::decode(big);
    const Text decodedText = sjis::decodeText(big);
    EXPECT_TRUE(decoded == sjis::reference::decode(big));
    EXPECT_TRUE(decodedText == sjis::reference::decodeText(big));
    EXPECT_TRUE(sjis::encode(decoded) == sjis::reference::encode(decoded));
    EXPECT_TRUE(sjis::encodeText(decodedText) == sjis::reference::encodeText(decodedText));

    std::uniform_int_distribution<size_t> pick(0, kCharacterPool.size() - 1);
    Text text;
    for (int n = 0; n < 200000; ++n)
        text += kCharacterPool[pick(rng)];
    EXPECT_TRUE(sjis::encode(text) == sjis::reference::encode(text));
    EXPECT_TRUE(sjis::encodeText(text) == sjis::reference::encodeText(text));
    EXPECT_TRUE(sjis::fit(text) == sjis::reference::fit(text));
}

}  // namespace

// fitLine: what a one-line field keeps of a text put into it when empty, as
// the field keeps a typed or pasted text (the values a Windows executable
// gives go through it).
TEST(FitLine, AsAFieldKeepsIt)
{
    EXPECT_EQ(sjis::fitLine(u"Tool", 46), u"Tool");
    EXPECT_EQ(sjis::fitLine(u"a\nb", 46), u"a");
    EXPECT_EQ(sjis::fitLine(u"a\rb", 46), u"a");
    EXPECT_EQ(sjis::fitLine(std::u16string(u"a\0b", 3), 46), u"a");
    EXPECT_EQ(sjis::fitLine(u"a\u2028b", 46), u"a");
    EXPECT_EQ(sjis::fitLine(u"a\uF70Ab", 46), u"a");     // a lone LF of a file
    EXPECT_EQ(sjis::fitLine(u"a\uF781b", 46), u"a?b");   // an escape for a byte
    EXPECT_EQ(sjis::fitLine(u"\u301C", 46), u"\uFF5E");  // the best fit, as the codec decodes 81 60
    EXPECT_EQ(sjis::fitLine(u"\U0001F600x", 46), u"?x");
    // 46 bytes: 23 double-byte characters, and no half of one.
    const std::u16string kanji(30, u'漢');
    EXPECT_EQ(sjis::fitLine(kanji, 46), std::u16string(23, u'漢'));
    EXPECT_EQ(sjis::fitLine(u"a" + kanji, 46), u"a" + std::u16string(22, u'漢'));
    EXPECT_EQ(sjis::fitLine(std::u16string(50, u'x'), 46), std::u16string(46, u'x'));
    EXPECT_EQ(sjis::fitLine(u"abc", 2), u"ab");
    EXPECT_EQ(sjis::fitLine(u"", 46), u"");
}
