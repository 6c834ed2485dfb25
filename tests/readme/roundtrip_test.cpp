// Property: whatever the fields and the explanation, reading back what the
// create command composes gives the same fields and the signed explanation
// less a final CR LF.

#include "readme/readme.h"
#include "tests/readme/texts.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

using namespace readme;
using namespace readme_test;

namespace {

class Generator {
public:
    explicit Generator(unsigned seed) : rng_(seed) { }

    int upTo(int n) { return std::uniform_int_distribution<int>(0, n)(rng_); }

    // A field value: empty a third of the time, else a mix of ASCII,
    // double-byte Shift-JIS and half-width katakana; never CR, LF or NUL.
    std::string value()
    {
        std::string v;
        if (upTo(2) == 0)
            return v;
        const int chars = 1 + upTo(30);
        for (int i = 0; i < chars; ++i) {
            switch (upTo(2)) {
            case 0:
                v += static_cast<char>(0x20 + upTo(0x5e));  // ASCII
                break;
            case 1: {
                const int lead = upTo(1) ? 0x81 + upTo(0x9f - 0x81) : 0xe0 + upTo(0xfc - 0xe0);
                int trail = 0x40 + upTo(0xfc - 0x40 - 1);
                if (trail >= 0x7f)
                    ++trail;  // no 0x7F trail byte
                v += static_cast<char>(lead);
                v += static_cast<char>(trail);
                break;
            }
            default:
                v += static_cast<char>(0xa1 + upTo(0xdf - 0xa1));  // half-width katakana
            }
        }
        return v;
    }

    // An explanation: lines of any bytes but CR, LF and NUL, joined by CR LF;
    // now and then an empty line, a signature line or a trailing break.
    std::string explanation()
    {
        std::string text;
        const int lines = upTo(5);
        for (int i = 0; i < lines; ++i) {
            if (i)
                text += "\r\n";
            switch (upTo(5)) {
            case 0:
                break;  // empty line
            case 1:
                text += kSig;
                break;
            default:
                for (int b = upTo(80); b > 0; --b) {
                    char c;
                    do
                        c = static_cast<char>(1 + upTo(254));
                    while (c == '\r' || c == '\n');
                    text += c;
                }
            }
        }
        if (upTo(3) == 0)
            text += "\r\n";
        return text;
    }

private:
    std::mt19937 rng_;
};

}  // namespace

class ReadmeRoundTrip : public ::testing::TestWithParam<unsigned> { };

TEST_P(ReadmeRoundTrip, ReadGivesBackWhatComposeWrote)
{
    Generator gen(GetParam());
    for (int i = 0; i < 1000; ++i) {
        FieldValues values;
        for (std::string& v : values)
            v = gen.value();
        const std::string box = gen.explanation();
        const std::string explanation = box + std::string(signatureAppendix(box));

        const std::string text = compose(values, explanation);
        const ReadResult r = read(text);

        // Only printed on failure.
        auto where = [&] { return "case " + std::to_string(i) + ": " + ::testing::PrintToString(text); };
        ASSERT_EQ(r.status, ReadResult::Status::Ok) << where();
        ASSERT_EQ(r.values, values) << where();
        const std::string expected =
            explanation.ends_with("\r\n") ? explanation.substr(0, explanation.size() - 2) : explanation;
        ASSERT_EQ(r.explanation, expected) << where();
        // The explanation read back is already signed: creating again gives the same text.
        ASSERT_EQ(signatureAppendix(r.explanation), "") << where();
        ASSERT_EQ(compose(r.values, r.explanation + std::string(signatureAppendix(r.explanation))),
                  text.ends_with("\r\n") ? text.substr(0, text.size() - 2) : text)
            << where();
    }
}

INSTANTIATE_TEST_SUITE_P(Seeds, ReadmeRoundTrip, ::testing::Values(1u, 2u, 3u, 20010401u));
