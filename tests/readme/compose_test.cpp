// Compose, with the signature step in front of it as the create command runs
// them: the worked texts byte for byte.

#include "readme/readme.h"
#include "tests/readme/texts.h"

#include <gtest/gtest.h>

#include <string>

using namespace readme;
using namespace readme_test;

namespace {

// What the create command hands to Compose: the explanation after the signature step.
std::string signedExplanation(const std::string& box)
{
    return box + std::string(signatureAppendix(box));
}

std::string headerLines(const FieldValues& values)
{
    std::string out;
    for (int n = 1; n <= kFieldCount; ++n) {
        if (!values[n - 1].empty())
            out += label(n) + values[n - 1] + "\r\n";
    }
    return out;
}

}  // namespace

TEST(ReadmeCompose, AllFieldsFilledAndUnbrokenExplanation)
{
    const FieldValues values = sampleValues();
    const std::string text = compose(values, signedExplanation("abc"));

    EXPECT_EQ(text, headerLines(values) + kSep + "\r\nabc\r\n\r\n" + kSig);
    std::size_t expectedLength = 66 + 5 + 2 + kSig.size();
    for (const std::string& value : values)
        expectedLength += 16 + value.size();
    EXPECT_EQ(text.size(), expectedLength);
}

TEST(ReadmeCompose, OnlyFieldOneAndEmptyExplanation)
{
    FieldValues values{};
    values[0] = "Tool";
    const std::string text = compose(values, signedExplanation(""));

    EXPECT_EQ(text, join({label(1) + "Tool", kSep, "", kSig, ""}));
    EXPECT_EQ(label(1).size() + 4, 18u);
}

TEST(ReadmeCompose, NoFieldAndExplanationEndingWithBreak)
{
    const std::string text = compose(FieldValues{}, signedExplanation("abc\r\n"));
    EXPECT_EQ(text, join({kSep, "abc", "", kSig, ""}));
}

TEST(ReadmeCompose, SignedExplanationGoesInUnchangedAndRepeats)
{
    const std::string box = "abc\r\n\r\n" + kSig;
    EXPECT_EQ(signedExplanation(box), box);
    const std::string first = compose(sampleValues(), signedExplanation(box));
    EXPECT_EQ(first, headerLines(sampleValues()) + kSep + "\r\n" + box);

    // Read it back and create again: the same bytes.
    const ReadResult back = read(first);
    ASSERT_EQ(back.status, ReadResult::Status::Ok);
    EXPECT_EQ(compose(back.values, signedExplanation(back.explanation)), first);
}

TEST(ReadmeCompose, FieldOfSpacesIsNotEmptyAndEmptyFieldsWriteNoLine)
{
    FieldValues values{};
    values[1] = "  ";
    values[8] = "x";
    EXPECT_EQ(compose(values, kSig), join({label(2) + "  ", label(9) + "x", kSep, kSig}));
    EXPECT_EQ(compose(FieldValues{}, kSig), kSep + "\r\n" + kSig);
}

TEST(ReadmeCompose, ExplanationIsCopiedWithoutAnyChange)
{
    // Lone breaks, a NUL and bytes of every kind go through untouched.
    const std::string explanation = std::string("a\rb\nc\0d\xff\x81", 9) + "\r\n" + kSig + "\r\n";
    EXPECT_EQ(compose(FieldValues{}, explanation), kSep + "\r\n" + explanation);
}
