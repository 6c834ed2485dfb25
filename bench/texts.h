// Test material for the benchmarks, made in memory from a fixed seed so every
// run measures the same bytes: mixed Japanese prose in Shift-JIS (kanji runs,
// hiragana, katakana, full-width punctuation, ASCII words and a little
// half-width katakana, in lines of uneven length with CR LF breaks), and
// readme texts of a given size built from it.
#pragma once

#include "readme/readme.h"

#include <cstdint>
#include <string>

namespace benchtext {

class Rng {
public:
    explicit Rng(std::uint64_t seed) : s_(seed) { }
    std::uint32_t next()
    {
        s_ ^= s_ << 13;
        s_ ^= s_ >> 7;
        s_ ^= s_ << 17;
        return static_cast<std::uint32_t>(s_ >> 11);
    }
    // 0 .. n-1
    unsigned below(unsigned n) { return next() % n; }

private:
    std::uint64_t s_;
};

// About `size` bytes of mixed Japanese text with CR LF line breaks; it ends
// with a line break.
inline std::string japaneseText(std::size_t size, std::uint64_t seed = 0x5eed1234abcdULL)
{
    Rng rng(seed);
    std::string out;
    out.reserve(size + 128);
    auto put2 = [&](unsigned lead, unsigned trail) {
        out.push_back(static_cast<char>(lead));
        out.push_back(static_cast<char>(trail));
    };
    while (out.size() < size) {
        const unsigned lineBytes = rng.below(8) == 0 ? 0 : 16 + rng.below(80);
        const std::size_t lineEnd = out.size() + lineBytes;
        while (out.size() < lineEnd) {
            const unsigned kind = rng.below(100);
            if (kind < 45) {  // a run of level-1 kanji (lead 89..97, any trail)
                for (unsigned n = 1 + rng.below(5); n; --n) {
                    unsigned trail = 0x40 + rng.below(0xFC - 0x40);
                    if (trail >= 0x7F)
                        ++trail;
                    put2(0x89 + rng.below(0x97 - 0x89 + 1), trail);
                }
            } else if (kind < 75) {  // hiragana
                for (unsigned n = 1 + rng.below(6); n; --n)
                    put2(0x82, 0x9F + rng.below(0xF1 - 0x9F + 1));
            } else if (kind < 83) {  // katakana
                for (unsigned n = 2 + rng.below(5); n; --n) {
                    unsigned trail = 0x40 + rng.below(0x96 - 0x40);
                    if (trail >= 0x7F)
                        ++trail;
                    put2(0x83, trail);
                }
            } else if (kind < 91) {  // punctuation 、。「」・（）
                static constexpr unsigned kPunct[] = {0x8141, 0x8142, 0x8175, 0x8176, 0x8145, 0x8169, 0x816A};
                const unsigned c = kPunct[rng.below(7)];
                put2(c >> 8, c & 0xFF);
            } else if (kind < 98) {  // an ASCII word or number and a space
                static constexpr char kWord[] =
                    "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789._";
                for (unsigned n = 2 + rng.below(9); n; --n)
                    out.push_back(kWord[rng.below(sizeof kWord - 1)]);
                out.push_back(' ');
            } else {  // half-width katakana
                for (unsigned n = 1 + rng.below(4); n; --n)
                    out.push_back(static_cast<char>(0xA6 + rng.below(0xDF - 0xA6 + 1)));
            }
        }
        out.append("\r\n", 2);
    }
    return out;
}

// Field values of a usual readme.
inline readme::FieldValues fieldValues()
{
    readme::FieldValues v;
    v[0] = "Bunzora Bench";
    v[1] = "1.10";
    v[2] = "\x82\xbd\x82\xeb\x82\xa4";          // "たろう"
    v[3] = "\x83\x65\x83\x4c\x83\x58\x83\x67";  // "テキスト"
    v[4] = "Windows 10/11";
    v[5] = "2024/01/01";
    v[6] = "LHA";
    v[7] = "\x83\x74\x83\x8a\x81\x5b\x83\x5c\x83\x74\x83\x67";  // "フリーソフト"
    v[8] = "C++";
    return v;
}

// An explanation of about `size` bytes whose last line is the signature line
// (so the create command appends nothing).
inline std::string signedExplanation(std::size_t size)
{
    std::string e = japaneseText(size);
    e.append(readme::kSignatureLine);
    return e;
}

// A whole readme of about `size` bytes, as Compose writes it.
inline std::string readmeText(std::size_t size)
{
    return readme::compose(fieldValues(), signedExplanation(size));
}

}  // namespace benchtext
