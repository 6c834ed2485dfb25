// Read: line splitting, the signature check, reading by label and by
// position, and the refusals.

#include "readme/readme.h"
#include "tests/readme/texts.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

using namespace readme;
using namespace readme_test;
using Status = ReadResult::Status;

namespace {

// Builds values with only field n (counted from 1) set, leaving the others empty.
FieldValues only(int n, std::string value)
{
    FieldValues values{};
    values[n - 1] = std::move(value);
    return values;
}

// Nine header lines under labels that are not the field labels, so the text
// can only be read by position.
std::vector<std::string> foreignHeaderLines()
{
    std::vector<std::string> lines;
    for (int n = 1; n <= kFieldCount; ++n)
        lines.push_back("[field " + std::to_string(n) + "]:    value" + std::to_string(n));
    return lines;
}

// Puts brk between lines and none after the last one; callers append a trailing break where they
// want one.
std::string joinVector(const std::vector<std::string>& lines, std::string_view brk = "\r\n")
{
    std::string out;
    for (std::size_t i = 0; i < lines.size(); ++i)
        out += (i ? std::string(brk) : "") + lines[i];
    return out;
}

// An Ok result carries index -1. A failing ASSERT here ends only this helper, not the calling
// test.
void expectOk(const ReadResult& r, const FieldValues& values, const std::string& explanation)
{
    ASSERT_EQ(r.status, Status::Ok);
    EXPECT_EQ(r.index, -1);
    for (int n = 0; n < kFieldCount; ++n)
        EXPECT_EQ(r.values[n], values[n]) << "field " << n + 1;
    EXPECT_EQ(r.explanation, explanation);
}

}  // namespace

// ---- The worked texts read back ------------------------------------------

TEST(ReadmeRead, AllNineFieldsComeBackExactly)
{
    const std::string text = compose(sampleValues(), "abc\r\n\r\n" + kSig);
    expectOk(read(text), sampleValues(), "abc\r\n\r\n" + kSig);
}

// The lines read are the header, the separator, an empty line and the signature. The separator
// ends the label read, so the explanation is the empty line joined to the signature: CR LF, then
// the signature.
TEST(ReadmeRead, OnlyFieldOneIsReadByLabel)
{
    // Once read by position (field 2 got the separator's tail); now by label.
    const std::string text = join({label(1) + "Tool", kSep, "", kSig, ""});
    expectOk(read(text), only(1, "Tool"), "\r\n" + kSig);
}

TEST(ReadmeRead, NoHeaderLinesAtAll)
{
    expectOk(read(join({kSep, "abc", "", kSig, ""})), FieldValues{}, "abc\r\n\r\n" + kSig);
}

// With field 2 empty, no line is written for it, and the label read skips from field 1 to field 3.
// The CR LF appended to the explanation only ends the signature line, so it is not read back.
TEST(ReadmeRead, OnlyFieldTwoEmptyIsReadByLabel)
{
    FieldValues values = sampleValues();
    values[1].clear();
    const std::string explanation = "line 1\r\nline 2\r\n\r\n" + kSig;
    expectOk(read(compose(values, explanation + "\r\n")), values, explanation);
}

// A line of just the label bytes matches field 1 with an empty value, and field 4 then matches
// with fields 2 and 3 skipped.
TEST(ReadmeRead, HeaderLineHoldingOnlyItsLabelGivesEmptyValue)
{
    const std::string text = join({label(1), label(4) + "use", kSep, kSig});
    expectOk(read(text), only(4, "use"), kSig);
}

// ---- Which texts are read by label ---------------------------------------

struct NotByLabelCase {
    const char* name;
    std::string text;
    int index;  // TooShort index of the positional read

    friend void PrintTo(const NotByLabelCase& c, std::ostream* os) { *os << c.name; }
};

class ReadmeReadNotByLabel : public ::testing::TestWithParam<NotByLabelCase> { };

// Every case fails the label read with fewer than 11 lines, so the index is the line count.
// FieldsOutOfOrder, for instance, has label 2, label 1, the separator and the signature: 4 lines.
TEST_P(ReadmeReadNotByLabel, FallsBackToPositionAndRunsOutOfLines)
{
    const ReadResult r = read(GetParam().text);
    EXPECT_EQ(r.status, Status::TooShort);
    EXPECT_EQ(r.index, GetParam().index);
}

// A separator with a trailing space or one dash short is not the separator line, and a label one
// byte into its line matches no field. These cases have 3 lines, so the index is 3.
INSTANTIATE_TEST_SUITE_P(
    Cases, ReadmeReadNotByLabel,
    ::testing::Values(
        NotByLabelCase{"FieldsOutOfOrder", join({label(2) + "B", label(1) + "A", kSep, kSig}), 4},
        NotByLabelCase{"FieldTwice", join({label(1) + "A", label(1) + "B", kSep, kSig}), 4},
        NotByLabelCase{"OtherLineBeforeSeparator", join({label(1) + "A", "x", kSep, kSig}), 4},
        NotByLabelCase{"SeparatorWithTrailingBlank", join({label(1) + "A", kSep + " ", kSig}), 3},
        NotByLabelCase{"ShortSeparator", join({kSep.substr(1), "", kSig}), 3},
        NotByLabelCase{"LabelNotAtLineStart", join({" " + label(1) + "A", kSep, kSig}), 3},
        NotByLabelCase{"NoSeparator", join({label(1) + "A", label(2) + "B", kSig}), 3}),
    [](const ::testing::TestParamInfo<NotByLabelCase>& info) { return std::string(info.param.name); });

TEST(ReadmeRead, LabelOrderBrokenButLongEnoughIsReadByPosition)
{
    // Field 3 before field 1: not header lines in field order, so line n
    // less 14 bytes goes to field n, line 10 is skipped.
    std::vector<std::string> lines = {label(3) + "C", label(1) + "A", kSep};
    for (int i = 0; i < 8; ++i)
        lines.push_back("e" + std::to_string(i));
    lines.push_back(kSig);
    // Field 3 gets the separator line less its first 14 bytes, because the whole 12-line text is
    // read by position.
    FieldValues expected{};
    expected[0] = "C";
    expected[1] = "A";
    expected[2] = kSep.substr(14);
    // lines 4..9 are "e0".."e5", 14 bytes or fewer: empty values; line 10 is "e6"
    expectOk(read(joinVector(lines)), expected, "e7\r\n" + kSig);
}

// ---- Reading by position --------------------------------------------------

TEST(ReadmeRead, PositionalTakesLinesLessFourteenBytesAndSkipsLineTen)
{
    // Nine foreign lines, then line ten, one explanation line and the signature make 12 lines,
    // enough for the positional read.
    std::vector<std::string> lines = foreignHeaderLines();
    // 13 bytes, then a double-byte "あ" (82 A0): the removal splits it.
    lines[0] = std::string(13, '#') +
        "\x82\xa0"
        "def";
    lines[1] = std::string(14, '#');  // exactly 14 bytes: empty
    lines[2] = "short";
    lines.push_back("line ten is skipped, whatever it holds");
    lines.push_back("first");
    lines.push_back(kSig);

    FieldValues expected{};
    // Removing 14 bytes keeps only the second byte A0 of the split character, then "def". The "#"
    // line and "short" have 14 bytes or fewer, so they give empty values.
    expected[0] = "\xa0"
                  "def";
    for (int n = 4; n <= 9; ++n)
        expected[n - 1] = "value" + std::to_string(n);
    expectOk(read(joinVector(lines)), expected, "first\r\n" + kSig);
}

TEST(ReadmeRead, ElevenLinesGiveTheSignatureAloneAsExplanation)
{
    // 9 + 1 + 1 = 11 lines once the two trailing breaks are dropped, the fewest a positional read
    // accepts. The explanation is the signature alone.
    std::vector<std::string> lines = foreignHeaderLines();
    lines.push_back("----");
    lines.push_back(kSig);
    const ReadResult r = read(joinVector(lines) + "\r\n\r\n");
    ASSERT_EQ(r.status, Status::Ok);
    EXPECT_EQ(r.values[8], "value9");
    EXPECT_EQ(r.explanation, kSig);
}

// A signed text of n lines that cannot be read by label: the first line the
// positional read cannot get is n for n <= 8 and 10 (line 11) for 9 or 10.
class ReadmeReadTooShort : public ::testing::TestWithParam<int> { };

TEST_P(ReadmeReadTooShort, RefusesWithTheIndexOfTheMissingLine)
{
    const int n = GetParam();
    // n - 1 lines that match no label, then the signature; with n = 1 the signature is the only
    // line and the index is 1.
    std::vector<std::string> lines(static_cast<std::size_t>(n - 1), "a line that is not a header");
    lines.push_back(kSig);
    const ReadResult r = read(joinVector(lines) + "\r\n");
    EXPECT_EQ(r.status, Status::TooShort);
    EXPECT_EQ(r.index, n <= 8 ? n : 10);
    EXPECT_EQ(r.values, FieldValues{});
    EXPECT_EQ(r.explanation, "");
}

// Range(1, 11) yields 1 to 10, every line count below the 11 a positional read needs.
INSTANTIATE_TEST_SUITE_P(Lines, ReadmeReadTooShort, ::testing::Range(1, 11));

// ---- Refusals ---------------------------------------------------------------

struct RefusalCase {
    const char* name;
    std::string text;
    Status status;

    friend void PrintTo(const RefusalCase& c, std::ostream* os) { *os << c.name; }
};

class ReadmeReadRefusal : public ::testing::TestWithParam<RefusalCase> { };

TEST_P(ReadmeReadRefusal, RefusesWithoutValues)
{
    // A refusal leaves the default index -1, empty values and an empty explanation.
    const ReadResult r = read(GetParam().text);
    EXPECT_EQ(r.status, GetParam().status);
    EXPECT_EQ(r.index, -1);
    EXPECT_EQ(r.values, FieldValues{});
    EXPECT_EQ(r.explanation, "");
}

// A signed text that reads by label; each refusal case changes it in one place.
const std::string kSigned = join({label(1) + "Tool", kSep, "", kSig});

// Several cases hinge on the cut at the first NUL. A leading NUL leaves nothing (NoLine), a later
// one leaves an unsigned head, and the UTF-16 forms stop at their first zero byte.
INSTANTIATE_TEST_SUITE_P(
    Cases, ReadmeReadRefusal,
    ::testing::Values(
        RefusalCase{"EmptyFile", "", Status::NoLine},
        RefusalCase{"OnlyLineBreaks", "\r\n\n\r\r\n\n", Status::NoLine},
        RefusalCase{"StartsWithNul", std::string("\0", 1) + kSigned, Status::NoLine},
        RefusalCase{"SignatureOnlyAfterNul", "abc" + std::string("\0\r\n", 3) + kSigned, Status::NotSigned},
        RefusalCase{"NulInsideSignature",
                    kSigned.substr(0, kSigned.size() - 2) + std::string("\0", 1) + "\x81\x42",
                    Status::NotSigned},
        RefusalCase{"NulInHeaderOfSignedText", label(1) + std::string("To\0ol\r\n", 7) + kSep + "\r\n" + kSig,
                    Status::NotSigned},
        RefusalCase{"NulInExplanationOfSignedText", kSep + std::string("\r\nabc\0\r\n", 8) + kSig,
                    Status::NotSigned},
        RefusalCase{"NulInShortSignedText", std::string("a\0b\r\n", 6) + kSig, Status::NotSigned},
        RefusalCase{"SpaceAfterSignature", kSigned + " ", Status::NotSigned},
        RefusalCase{"BlankLineAfterSignature", kSigned + "\r\n \r\n", Status::NotSigned},
        RefusalCase{"NonEmptyLineAfterSignature", kSigned + "\r\nmore", Status::NotSigned},
        RefusalCase{"TextBeforeSignatureOnItsLine", join({kSep, "x" + kSig}), Status::NotSigned},
        RefusalCase{"SignatureCutShort", kSigned.substr(0, kSigned.size() - 1), Status::NotSigned},
        RefusalCase{"Utf16", std::string("\xff\xfe-\0-\0", 6) + kSigned, Status::NotSigned},
        RefusalCase{"Utf16WithoutBom", std::string("-\0-\0", 4) + kSigned, Status::NotSigned}),
    [](const ::testing::TestParamInfo<RefusalCase>& info) { return std::string(info.param.name); });

// ---- Line splitting -------------------------------------------------------

TEST(ReadmeRead, LoneLineBreaksReadLikeCrLf)
{
    const std::vector<std::string> lines = {
        label(1) + "Tool", label(9) + "gcc", kSep, "abc", "", "def", kSig};
    const ReadResult crlf = read(joinVector(lines, "\r\n"));
    FieldValues expected{};
    expected[0] = "Tool";
    expected[8] = "gcc";
    expectOk(crlf, expected, "abc\r\n\r\ndef\r\n" + kSig);

    // With lone LF or lone CR breaks, plus a trailing one, the values and the CR LF joined
    // explanation match the CR LF reading.
    for (const char* brk : {"\n", "\r"}) {
        SCOPED_TRACE(brk[0] == '\n' ? "LF" : "CR");
        expectOk(read(joinVector(lines, brk) + brk), expected, crlf.explanation);
    }
    // Mixed: every kind of break in one file.
    const std::string mixed =
        label(1) + "Tool\n" + label(9) + "gcc\r" + kSep + "\r\nabc\n\rdef\r\n" + kSig + "\n";
    // In the mixed text, LF CR after "abc" is two breaks, which gives the empty line between "abc"
    // and "def".
    expectOk(read(mixed), expected, crlf.explanation);
}

TEST(ReadmeRead, PositionalReadWithLoneBreaks)
{
    const std::vector<std::string> lines = foreignHeaderLines();
    const std::string crlf = joinVector(lines) + "\r\nten\r\nexp\r\n\r\n" + kSig;
    const ReadResult expected = read(crlf);
    ASSERT_EQ(expected.status, Status::Ok);
    EXPECT_EQ(expected.values[0], "value1");
    EXPECT_EQ(expected.explanation, "exp\r\n\r\n" + kSig);
    for (const char* brk : {"\n", "\r"}) {
        const std::string text = joinVector(lines, brk) + brk + "ten" + brk + "exp" + brk + brk + kSig;
        expectOk(read(text), expected.values, expected.explanation);
    }
}

TEST(ReadmeRead, TrailingEmptyLinesAreDropped)
{
    // Each tail adds only empty lines, and those are dropped, so every variant reads like kSigned.
    for (const char* tail : {"", "\r\n", "\r\n\r\n\r\n", "\n\n", "\r\r", "\n\r"}) {
        SCOPED_TRACE(::testing::PrintToString(std::string(tail)));
        const std::string text = kSigned + std::string(tail, std::char_traits<char>::length(tail));
        expectOk(read(text), only(1, "Tool"), "\r\n" + kSig);
    }
}

TEST(ReadmeRead, NulEndsTheText)
{
    // Everything after the NUL is ignored, even a further, unsigned line.
    expectOk(read(kSigned + std::string("\0\r\nnot signed", 13)), only(1, "Tool"), "\r\n" + kSig);
}

TEST(ReadmeRead, NulInsideASignedExplanationEndsTheText)
{
    // The text up to the NUL is itself signed; the NUL falls at every offset
    // of the first few 64-byte blocks.
    for (std::size_t k = 0; k < 200; ++k) {
        SCOPED_TRACE(k);
        const std::string upToNul = kSep + "\r\n" + std::string(k, 'x') + "\r\n" + kSig;
        const std::string text = upToNul + std::string(1, '\0') + std::string(50, 'y') + "\r\n" + kSig;
        const ReadResult r = read(text);
        ASSERT_EQ(r.status, Status::Ok);
        // The y's and the second signature after the NUL never reach the explanation.
        ASSERT_EQ(r.explanation, std::string(k, 'x') + "\r\n" + kSig);
    }
}

// The explanation is scanned in 64-byte blocks and copied in chunks of some
// kilobytes; these put breaks of every kind on and around those boundaries.
struct Break {
    std::string bytes, readAs;
};
// readAs is how the bytes come back. A lone CR or LF becomes CR LF, while "\n\r", "\r\r" and
// "\r\n\r" each hold two breaks and so leave an empty line.
const Break kBreaks[] = {{"\r\n", "\r\n"},     {"\r", "\r\n"},       {"\n", "\r\n"},
                         {"\n\r", "\r\n\r\n"}, {"\r\r", "\r\n\r\n"}, {"\r\n\r", "\r\n\r\n"}};

TEST(ReadmeRead, BreaksAtEveryOffsetOfTheExplanation)
{
    // Offsets 0 to 199, then each offset from 3 before to 2 after 4096, 16384 and 32768 bytes.
    std::vector<std::size_t> offsets;
    for (std::size_t k = 0; k < 200; ++k)
        offsets.push_back(k);
    for (std::size_t chunk : {4096u, 16384u, 32768u})
        for (std::size_t k = chunk - 3; k <= chunk + 2; ++k)
            offsets.push_back(k);
    for (const Break& b : kBreaks) {
        for (std::size_t k : offsets) {
            SCOPED_TRACE(::testing::PrintToString(b.bytes) + " after " + std::to_string(k));
            const std::string before(k, 'x');
            const std::string after(200, 'y');
            // The x's start right after the separator's CR LF, so k counts bytes from the start of
            // the explanation.
            const ReadResult r = read(kSep + "\r\n" + before + b.bytes + after + "\r\n" + kSig);
            ASSERT_EQ(r.status, Status::Ok);
            ASSERT_EQ(r.explanation, before + b.readAs + after + "\r\n" + kSig);
        }
    }
}

TEST(ReadmeRead, TwoBreaksAroundABlockBoundary)
{
    // The first break straddles or touches the end of the first block (byte
    // 63); the second falls anywhere in the next block or two.
    for (const Break& first : kBreaks) {
        for (const Break& second : kBreaks) {
            for (std::size_t i = 56; i <= 72; ++i) {
                for (std::size_t j = 0; j <= 80; ++j) {
                    // For example, a first break ending in "\r" followed directly by a second
                    // starting with "\n" reads as one CR LF, not the two breaks the expectation
                    // assumes.
                    if (j == 0 && first.bytes.back() == '\r' && second.bytes.front() == '\n')
                        continue;  // the two would make one CR LF
                    const std::string a(i, 'a'), b(j, 'b'), c(70, 'c');
                    const ReadResult r =
                        read(kSep + "\r\n" + a + first.bytes + b + second.bytes + c + "\r\n" + kSig);
                    ASSERT_EQ(r.explanation, a + first.readAs + b + second.readAs + c + "\r\n" + kSig)
                        << ::testing::PrintToString(first.bytes) << " at " << i << ", "
                        << ::testing::PrintToString(second.bytes) << " " << j << " later";
                }
            }
        }
    }
}
