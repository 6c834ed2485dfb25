// The code page 932 codec: every byte string survives decode -> encode (and
// decodeText -> encodeText) unchanged except for the NEC/IBM duplicate codes,
// each of which comes back as its preferred code; and fit() says truthfully
// what a text will be once written and read back. Every function agrees with
// its reference version (sjis/reference.cpp) on the same input.
//
// The same input is used twice: as bytes for the round trips, and as UTF-16
// code units for the checks of fit().
#include "fuzz/check.h"
#include "sjis/sjis.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace {

std::string units(std::u16string_view s)
{
    std::string out;
    char buf[8];
    for (std::size_t i = 0; i < s.size() && i < 80; ++i) {
        std::snprintf(buf, sizeof buf, "%04X ", unsigned(s[i]));
        out += buf;
    }
    return out;
}

// The duplicate codes, found once by asking the codec about every 2-byte
// code: those that decode to one character which is written as another code.
// Maps each to the code written in its place.
const std::map<std::string, std::string>& duplicates()
{
    static const std::map<std::string, std::string> table = [] {
        std::map<std::string, std::string> t;
        for (int lead = 0x80; lead <= 0xFF; ++lead) {
            for (int trail = 0; trail <= 0xFF; ++trail) {
                const std::string code{static_cast<char>(lead), static_cast<char>(trail)};
                const std::u16string c = sjis::decode(code);
                if (c.size() != 1)
                    continue;
                const std::string back = sjis::encode(c);
                if (back != code)
                    t.emplace(code, back);
            }
        }
        return t;
    }();
    return table;
}

// Walks the decoded text a character at a time next to the bytes it came
// from: each character's own encoding is either the bytes it was decoded
// from, or the preferred code of the duplicate code it was decoded from; and
// the whole text encoded at once is those encodings one after the other.
// The character a code reads back as, for telling two codes of one character.
std::u16string dupOf(std::string_view code)
{
    return sjis::decode(code);
}

template <class Encode>
void checkRoundTrip(std::string_view bytes, const std::u16string& decoded, Encode encode, const char* name)
{
    auto input = [&] {
        return std::string(name) + " input " + fuzzcheck::hex(bytes) + "\ndecoded " + units(decoded);
    };
    const std::string whole = encode(std::u16string_view(decoded));
    FUZZ_CHECK(whole.size() == bytes.size(), input() + "\nencoded " + fuzzcheck::hex(whole));
    std::size_t pos = 0;
    for (std::size_t i = 0; i < decoded.size(); ++i) {
        const std::string one = encode(std::u16string_view(decoded).substr(i, 1));
        FUZZ_CHECK(!one.empty() && pos + one.size() <= bytes.size(),
                   input() + "\nat character " + std::to_string(i));
        const std::string_view from = bytes.substr(pos, one.size());
        if (from != one) {
            const auto dup = duplicates().find(std::string(from));
            FUZZ_CHECK(dup != duplicates().end() && dup->second == one,
                       input() + "\nat byte " + std::to_string(pos) + ": " + fuzzcheck::hex(from) + "-> " +
                           fuzzcheck::hex(one));
        }
        // Right after an escaped lead byte a duplicate may be written with
        // another of its codes, one the escaped byte does not pair with, so
        // the two do not read back as another character.
        const std::string_view got = std::string_view(whole).substr(pos, one.size());
        const bool afterEscape = i > 0 && sjis::isEscape(decoded[i - 1]);
        const bool otherCode = afterEscape && dupOf(got) == dupOf(one);
        FUZZ_CHECK(got == one || otherCode,
                   input() + "\nencoded " + fuzzcheck::hex(whole) + "\nat byte " + std::to_string(pos));
        pos += one.size();
    }
    FUZZ_CHECK(pos == bytes.size(), input());
}

void checkBytes(const std::uint8_t* data, std::size_t size)
{
    // The two sets of duplicates of code page 932: NEC-selected IBM extensions
    // (rows ED, EE) and the NEC row 13 / IBM extension overlaps.
    static const bool counted = [] {
        FUZZ_CHECK(duplicates().size() == 398, "duplicate codes: " + std::to_string(duplicates().size()));
        return true;
    }();
    (void)counted;
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);

    const std::u16string d = sjis::decode(bytes);
    const std::u16string t = sjis::decodeText(bytes);
    FUZZ_CHECK(d == sjis::reference::decode(bytes),
               "decode input " + fuzzcheck::hex(bytes) + "\ngot " + units(d));
    FUZZ_CHECK(t == sjis::reference::decodeText(bytes),
               "decodeText input " + fuzzcheck::hex(bytes) + "\ngot " + units(t));
    FUZZ_CHECK(sjis::encode(d) == sjis::reference::encode(d),
               "encode of decoded input " + fuzzcheck::hex(bytes));
    FUZZ_CHECK(sjis::encodeText(t) == sjis::reference::encodeText(t),
               "encodeText of decoded input " + fuzzcheck::hex(bytes));

    // What is read from a file reads back the same after it is written.
    checkRoundTrip(
        bytes, d, [](std::u16string_view s) { return sjis::encode(s); }, "decode");
    FUZZ_CHECK(sjis::decode(sjis::encode(d)) == d, "decode input " + fuzzcheck::hex(bytes));

    checkRoundTrip(
        bytes, t, [](std::u16string_view s) { return sjis::encodeText(s); }, "decodeText");
    FUZZ_CHECK(sjis::decodeText(sjis::encodeText(t)) == t, "decodeText input " + fuzzcheck::hex(bytes));
    // ... and is what the box shows and writes back.
    FUZZ_CHECK(sjis::fitsUnchanged(t), "decodeText input " + fuzzcheck::hex(bytes));
    FUZZ_CHECK(sjis::fit(t) == t, "decodeText input " + fuzzcheck::hex(bytes));
}

// A large input is decoded in blocks, in parallel chains where the kind of
// character changes often: it must decode as its pieces do one after the
// other when cut where a character surely starts (after a byte below 0x40
// that is not CR), each piece small enough to be decoded one character at a
// time; and it must encode as those pieces do.
void checkLarge(std::string_view big)
{
    std::vector<std::string_view> pieces;
    std::size_t start = 0;
    for (std::size_t i = 0; i < big.size(); ++i) {
        const unsigned char b = static_cast<unsigned char>(big[i]);
        if (i + 1 - start >= 3000 && b < 0x40 && b != '\r') {
            pieces.push_back(big.substr(start, i + 1 - start));
            start = i + 1;
        }
    }
    pieces.push_back(big.substr(start));
    std::u16string d, t;
    std::string e, et;
    for (std::string_view p : pieces) {
        const std::u16string pd = sjis::decode(p), pt = sjis::decodeText(p);
        d += pd;
        t += pt;
        e += sjis::encode(pd);
        et += sjis::encodeText(pt);
    }
    const std::u16string wholeD = sjis::decode(big), wholeT = sjis::decodeText(big);
    FUZZ_CHECK(wholeD == sjis::reference::decode(big), "decode of large input " + fuzzcheck::hex(big, 400));
    FUZZ_CHECK(wholeT == sjis::reference::decodeText(big),
               "decodeText of large input " + fuzzcheck::hex(big, 400));
    FUZZ_CHECK(sjis::encode(wholeD) == sjis::reference::encode(wholeD),
               "encode of large input " + fuzzcheck::hex(big, 400));
    FUZZ_CHECK(sjis::encodeText(wholeT) == sjis::reference::encodeText(wholeT),
               "encodeText of large input " + fuzzcheck::hex(big, 400));
    FUZZ_CHECK(wholeD == d, "decode of large input " + fuzzcheck::hex(big, 400));
    FUZZ_CHECK(wholeT == t, "decodeText of large input " + fuzzcheck::hex(big, 400));
    FUZZ_CHECK(sjis::encode(wholeD) == e, "encode of large input " + fuzzcheck::hex(big, 400));
    FUZZ_CHECK(sjis::encodeText(wholeT) == et, "encodeText of large input " + fuzzcheck::hex(big, 400));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    checkBytes(data, size);
    // A first byte 01 asks for the rest repeated to beyond three of the
    // decoder's 16 KB blocks as well, where it decodes in parallel chains.
    if (size > 1 && data[0] == 0x01) {
        std::string big;
        while (big.size() < 3 * 16384 + 1000)
            big.append(reinterpret_cast<const char*>(data + 1), size - 1);
        checkLarge(big);
    }

    // Any text of UTF-16 code units (surrogates and escapes alone included).
    std::u16string u(size / 2, u'\0');
    for (std::size_t i = 0; i + 1 < size; i += 2)
        u[i / 2] = char16_t(data[i] | data[i + 1] << 8);
    const std::u16string f = sjis::fit(u);
    const std::string what = "text " + units(u) + "\nfit " + units(f);
    FUZZ_CHECK(f == sjis::reference::fit(u), what);
    FUZZ_CHECK(sjis::encode(u) == sjis::reference::encode(u), what);
    FUZZ_CHECK(sjis::encodeText(u) == sjis::reference::encodeText(u), what);
    FUZZ_CHECK(sjis::fitsUnchanged(u) == (f == u), what);
    // Without line breaks, fit is the text written and read back.
    bool breaks = false;
    for (char16_t c : u)
        breaks |= c == u'\n' || c == u'\r' || c == 0x2028 || c == 0x2029;
    if (!breaks)
        FUZZ_CHECK(f == sjis::decodeText(sjis::encode(u)), what);
    // The fitted text stays as it is; and fitting changes nothing of what is
    // read back once written (the bytes may differ where a duplicate code is
    // written as its preferred code).
    FUZZ_CHECK(sjis::fit(f) == f, what);
    FUZZ_CHECK(sjis::fitsUnchanged(f), what);
    FUZZ_CHECK(sjis::decodeText(sjis::encodeText(f)) == sjis::decodeText(sjis::encodeText(u)), what);
    return 0;
}
