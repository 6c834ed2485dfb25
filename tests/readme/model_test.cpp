// Read and Compose against their reference versions (readme/reference.cpp),
// which state the rules over a plain list of lines: random texts with every
// kind of line break, header lines right and wrong, NULs, and explanations long
// enough to cross the reader's internal blocks and chunks.

#include "readme/readme.h"
#include "tests/readme/texts.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

using namespace readme;
using namespace readme_test;
using Status = ReadResult::Status;

namespace {

class TextMaker {
public:
    explicit TextMaker(unsigned seed) : rng_(seed) { }

    std::string text()
    {
        // How often a break is not CR LF: never, seldom, often, mostly.
        const double odd[] = {0.0, 0.002, 0.1, 0.8};
        oddBreaks_ = odd[pick(3)];

        std::string t;
        switch (pick(3)) {
        case 0:  // header lines as Compose writes them
            for (int n = 1; n <= kFieldCount; ++n) {
                if (pick(1))
                    t += label(n) + bytes(pick(20)) + lineBreak();
            }
            t += kSep + lineBreak();
            break;
        case 1:  // header lines out of order or repeated, labels maybe without a value
            for (int i = pick(10); i > 0; --i)
                t += label(1 + pick(8)) + bytes(pick(3)) + lineBreak();
            if (pick(1))
                t += kSep + lineBreak();
            break;
        default:  // lines of anything
            for (int i = pick(12); i > 0; --i)
                t += bytes(pick(30)) + lineBreak();
        }
        // The explanation: usually short, now and then tens of kilobytes.
        const int lines = pick(9) == 0 ? 200 + pick(800) : pick(12);
        const int longestChoices[] = {3, 60, 60, 300};
        const int longest = longestChoices[pick(3)];
        for (int i = 0; i < lines; ++i)
            t += bytes(pick(longest)) + lineBreak();
        if (pick(7) != 0)
            t += kSig;
        for (int i = pick(3); i > 0; --i)
            t += lineBreak();
        if (pick(5) == 0)
            t.insert(t.begin() + pick(static_cast<int>(t.size())), '\0');
        return t;
    }

    // Nine values, each empty now and then, without CR, LF or NUL.
    FieldValues values()
    {
        FieldValues v;
        for (std::string& value : v)
            value = pick(3) == 0 ? std::string() : bytes(pick(50));
        return v;
    }

private:
    int pick(int n) { return std::uniform_int_distribution<int>(0, n)(rng_); }

    std::string lineBreak()
    {
        if (std::uniform_real_distribution<double>(0, 1)(rng_) >= oddBreaks_)
            return "\r\n";
        const char* odd[] = {"\r", "\n", "\n\r", "\r\r\n"};
        return odd[pick(3)];
    }

    // Bytes without CR, LF and NUL, mostly plain letters.
    std::string bytes(int n)
    {
        std::string s;
        for (int i = 0; i < n; ++i) {
            if (pick(7) != 0) {
                s += static_cast<char>('a' + pick(25));
            } else {
                char c;
                do
                    c = static_cast<char>(1 + pick(254));
                while (c == '\r' || c == '\n');
                s += c;
            }
        }
        return s;
    }

    std::mt19937 rng_;
    double oddBreaks_ = 0;
};

}  // namespace

class ReadmeReadModel : public ::testing::TestWithParam<unsigned> { };

TEST_P(ReadmeReadModel, AgreesWithAPlainLineListReading)
{
    TextMaker maker(GetParam());
    for (int i = 0; i < 500; ++i) {
        const std::string text = maker.text();
        const ReadResult expected = reference::read(text);
        const ReadResult actual = read(text);
        auto where = [&] { return "case " + std::to_string(i) + ": " + ::testing::PrintToString(text); };
        ASSERT_EQ(actual.status, expected.status) << where();
        ASSERT_EQ(actual.index, expected.index) << where();
        ASSERT_EQ(actual.values, expected.values) << where();
        ASSERT_EQ(actual.explanation, expected.explanation) << where();
    }
}

INSTANTIATE_TEST_SUITE_P(Seeds, ReadmeReadModel, ::testing::Values(7u, 8u, 9u, 10u));

TEST(ReadmeComposeModel, AgreesWithTheReference)
{
    TextMaker maker(7);
    for (int i = 0; i < 200; ++i) {
        const FieldValues values = maker.values();
        const std::string explanation = maker.text();
        ASSERT_EQ(compose(values, explanation), reference::compose(values, explanation))
            << "case " << i << ": " << ::testing::PrintToString(explanation);
    }
    // A text large enough for the buffer's huge-page advice (compared without
    // printing 9 MB when they differ).
    const FieldValues values = maker.values();
    std::string large(9 << 20, 'a');
    for (std::size_t at = 100; at < large.size(); at += 100)
        large.replace(at, 2, "\r\n");
    large += kSig;
    EXPECT_TRUE(compose(values, large) == reference::compose(values, large));
}
