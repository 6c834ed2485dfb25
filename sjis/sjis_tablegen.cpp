// Build-time generator of the code page 932 tables of the codec
// (reference.cpp and fast_codec.cpp).
//
// It asks the C library's iconv "CP932" converter what every 1- and 2-byte
// code decodes to, and which code it writes for each of those characters (the
// preferred code of the NEC/IBM duplicates), adds Windows' best-fit list, and
// writes the result as static arrays to the file named on the command line.
// Running it at build time keeps the program free of any run-time dependency
// on the converter modules; nothing is downloaded.
//
//   sjis_tablegen OUT.inc            write the tables
//   sjis_tablegen --report           list what the converter does beyond them
#include <iconv.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace {

[[noreturn]] void fail(const std::string& message)
{
    std::fprintf(stderr, "sjis_tablegen: %s\n", message.c_str());
    std::exit(1);
}

// Characters CP932 has no code for, written as a code of a character that
// looks and reads the same ("best fit"). Windows' own best-fit table has
// U+00A2, U+00A3, U+00AC, U+00A5 and U+3094; the other four are our own, the
// usual differences between the JIS and Unicode mappings of one character,
// which Windows writes as "?". Every other character without a code is
// written as "?".
struct BestFit {
    char32_t ch;
    uint16_t code;  // a single byte, or lead << 8 | trail
};
constexpr BestFit kBestFit[] = {
    {U'\u301C', 0x8160},  // WAVE DASH -> FULLWIDTH TILDE
    {U'\u2016', 0x8161},  // DOUBLE VERTICAL LINE -> PARALLEL TO
    {U'\u2212', 0x817C},  // MINUS SIGN -> FULLWIDTH HYPHEN-MINUS
    {U'\u00A2', 0x8191},  // CENT SIGN -> FULLWIDTH CENT SIGN
    {U'\u00A3', 0x8192},  // POUND SIGN -> FULLWIDTH POUND SIGN
    {U'\u00AC', 0x81CA},  // NOT SIGN -> FULLWIDTH NOT SIGN
    {U'\u00A5', 0x5C},    // YEN SIGN -> REVERSE SOLIDUS
    {U'\u203E', 0x7E},    // OVERLINE -> TILDE
    {U'\u3094', 0x8394},  // HIRAGANA LETTER VU -> KATAKANA LETTER VU
};

class Converter {
public:
    Converter(const char* to, const char* from) : cd_(iconv_open(to, from))
    {
        if (cd_ == reinterpret_cast<iconv_t>(-1))
            fail(std::string("iconv cannot convert from ") + from + " to " + to + ": " +
                 std::strerror(errno));
    }
    ~Converter() { iconv_close(cd_); }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    // Converts all of input in one go; nothing when the converter refuses any
    // part of it (invalid or incomplete input, or a character it cannot write).
    std::optional<std::string> convert(const std::string& input)
    {
        iconv(cd_, nullptr, nullptr, nullptr, nullptr);
        std::string in = input;
        char out[64];
        char* inp = in.data();
        size_t inLeft = in.size();
        char* outp = out;
        size_t outLeft = sizeof out;
        if (iconv(cd_, &inp, &inLeft, &outp, &outLeft) == static_cast<size_t>(-1) || inLeft != 0)
            return std::nullopt;
        if (iconv(cd_, nullptr, nullptr, &outp, &outLeft) == static_cast<size_t>(-1))
            return std::nullopt;
        return std::string(out, outp);
    }

private:
    iconv_t cd_;
};

std::string utf32(char32_t ch)
{
    std::string s(4, '\0');
    for (int i = 0; i < 4; ++i)
        s[i] = static_cast<char>((ch >> (8 * i)) & 0xFF);
    return s;
}

struct Tables {
    // Decoding.
    std::array<char16_t, 256> single{};  // byte -> character; 0 = not a character alone (bytes >= 0x80)
    std::array<char16_t, 256> byte{};    // byte not starting a 2-byte code -> character, or U+F700 | byte
    std::array<uint8_t, 256> leadRow{};  // byte -> row of `pairs`; 0 = not a lead byte
    std::vector<char16_t> pairs;         // row * 256 + trail -> character; 0 = no such code
    // Encoding: character -> 0x100 | byte, lead << 8 | trail, or 0 when unmapped.
    std::vector<uint16_t> encode = std::vector<uint16_t>(65536, 0);
    std::array<uint64_t, 1024> fits{};  // bit per character: written as itself
    int duplicates = 0;
    // Character << 16 | code, for every code of a character that is not the
    // one written for it, sorted.
    std::vector<uint32_t> alternates;
};

class Generator {
public:
    Tables build()
    {
        Tables t;
        t.pairs.assign(256, 0);  // row 0: no lead byte, every pair invalid

        // Every character each valid code decodes to, keyed by the code.
        std::vector<std::pair<uint16_t, char32_t>> codes;

        for (int b = 0; b < 256; ++b) {
            std::string byte(1, static_cast<char>(b));
            if (auto ch = decode(byte)) {
                if (b < 0x80 && *ch != char32_t(b))
                    fail("byte " + hex(b) + " does not decode to U+00" + hex(b));
                if (*ch == 0 && b != 0)
                    fail("byte " + hex(b) + " decodes to U+0000");
                if (b >= 0x80)
                    t.single[b] = static_cast<char16_t>(*ch);
                codes.emplace_back(static_cast<uint16_t>(b), *ch);
                continue;
            }
            // A byte that does not stand alone may start a 2-byte code.
            int row = 0;
            for (int trail = 0; trail < 256; ++trail) {
                std::string pair{static_cast<char>(b), static_cast<char>(trail)};
                auto ch = decode(pair);
                if (!ch)
                    continue;
                if (row == 0) {
                    row = static_cast<int>(t.pairs.size() / 256);
                    if (row > 255)
                        fail("too many lead bytes");
                    t.pairs.resize(t.pairs.size() + 256, 0);
                    t.leadRow[b] = static_cast<uint8_t>(row);
                }
                if (*ch == 0)
                    fail("code " + hex(b) + hex(trail) + " decodes to U+0000");
                t.pairs[row * 256 + trail] = static_cast<char16_t>(*ch);
                codes.emplace_back(static_cast<uint16_t>(b << 8 | trail), *ch);
            }
        }

        // The code written for each character: the converter's choice, which
        // must be one of the codes that decode to it.
        for (const auto& [code, ch] : codes) {
            auto bytes = encoder_.convert(utf32(ch));
            if (!bytes || bytes->empty() || bytes->size() > 2)
                fail("U+" + hex(ch) + " (from code " + hex(code) + ") does not encode to one code");
            uint16_t preferred = bytes->size() == 1
                ? static_cast<uint8_t>((*bytes)[0])
                : static_cast<uint16_t>(static_cast<uint8_t>((*bytes)[0]) << 8 |
                                        static_cast<uint8_t>((*bytes)[1]));
            if (decodeCode(t, preferred) != ch)
                fail("U+" + hex(ch) + " encodes to " + hex(preferred) + ", which does not decode to it");
            if (preferred != code) {
                ++t.duplicates;
                t.alternates.push_back(uint32_t(ch) << 16 | code);
            }
            t.encode[ch] = preferred < 0x100 ? static_cast<uint16_t>(0x100 | preferred) : preferred;
        }

        // U+F700..U+F7FF stand for bytes that are no character (see reference.cpp):
        // the table must leave them free.
        for (char32_t ch = 0xF700; ch <= 0xF7FF; ++ch)
            if (t.encode[ch] != 0)
                fail("U+" + hex(ch) + " has a code; it is needed for undecodable bytes");

        for (const BestFit& fit : kBestFit) {
            if (t.encode[fit.ch] != 0)
                fail("best-fit character U+" + hex(fit.ch) + " already has a code");
            if (decodeCode(t, fit.code) == 0)
                fail("best-fit code " + hex(fit.code) + " is not a valid code");
            t.encode[fit.ch] = fit.code < 0x100 ? static_cast<uint16_t>(0x100 | fit.code) : fit.code;
        }

        // ASCII is in the encoding table too, so the encoder needs no test for
        // it (0x100 | byte keeps U+0000 apart from "no code").
        for (int b = 0; b < 0x80; ++b)
            if (t.encode[b] != (0x100 | b))
                fail("U+00" + hex(b) + " does not encode to its byte");
        // The decoder tells lead bytes by their range; every code must lead
        // with a byte in 81..9F or E0..FC.
        for (int b = 0; b < 256; ++b)
            if (t.leadRow[b] != 0 && !((b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC)))
                fail("lead byte " + hex(b) + " is outside 81..9F and E0..FC");

        std::sort(t.alternates.begin(), t.alternates.end());
        for (uint32_t a : t.alternates)
            if ((a & 0xFFFF) < 0x100 || (a >> 16) > 0xFFFF)
                fail("alternate code " + hex(a & 0xFFFF) + " is not a 2-byte code of a BMP character");

        for (int b = 0; b < 256; ++b)
            t.byte[b] = b < 0x80 ? char16_t(b) : t.single[b] ? t.single[b] : char16_t(0xF700 | b);
        for (char32_t ch = 0; ch < 0x10000; ++ch) {
            uint16_t code = t.encode[ch];
            if (ch < 0x80 || (code != 0 && decodeCode(t, code < 0x200 ? code & 0xFF : code) == ch))
                t.fits[ch / 64] |= uint64_t(1) << (ch % 64);
        }
        return t;
    }

    // Characters outside the decoded set that the converter still writes:
    // its one-way mappings, of which only the best-fit list is kept.
    void report(const Tables& t)
    {
        std::printf("duplicate codes: %d\n", t.duplicates);
        for (char32_t ch = 0x80; ch < 0x10000; ++ch) {
            if (ch >= 0xD800 && ch < 0xE000)
                continue;
            if (t.encode[ch] != 0 &&
                decodeCode(t, t.encode[ch] < 0x200 ? t.encode[ch] & 0xFF : t.encode[ch]) == ch)
                continue;
            auto bytes = encoder_.convert(utf32(ch));
            if (!bytes)
                continue;
            std::string hexBytes;
            for (char c : *bytes)
                hexBytes += hex(static_cast<uint8_t>(c)) + " ";
            std::printf("U+%04X -> %s%s\n", static_cast<unsigned>(ch), hexBytes.c_str(),
                        t.encode[ch] ? "(best fit, kept)" : "(not kept: written as ?)");
        }
    }

private:
    std::optional<char32_t> decode(const std::string& bytes)
    {
        auto out = decoder_.convert(bytes);
        if (!out || out->size() != 4)
            return std::nullopt;
        char32_t ch = 0;
        for (int i = 3; i >= 0; --i)
            ch = ch << 8 | static_cast<uint8_t>((*out)[i]);
        if (ch > 0xFFFF || (ch >= 0xD800 && ch < 0xE000))
            fail("a code decodes outside the basic plane: U+" + hex(ch));
        return ch;
    }

    static char32_t decodeCode(const Tables& t, uint16_t code)
    {
        if (code < 0x80)
            return code;
        if (code < 0x100)
            return t.single[code];
        return t.pairs[t.leadRow[code >> 8] * 256 + (code & 0xFF)];
    }

    static std::string hex(unsigned value)
    {
        char buf[16];
        std::snprintf(buf, sizeof buf, value < 0x100 ? "%02X" : "%04X", value);
        return buf;
    }

    Converter decoder_{"UTF-32LE", "CP932"};
    Converter encoder_{"CP932", "UTF-32LE"};
};

template <typename T>
void writeArray(std::ostream& out, const char* type, const char* name, const T& values)
{
    out << "alignas(64) constexpr " << type << ' ' << name << '[' << values.size() << "] = {\n";
    for (size_t i = 0; i < values.size(); ++i) {
        const int perLine = sizeof values[0] > 2 ? 4 : 16;
        char buf[32];
        std::snprintf(buf, sizeof buf, sizeof values[0] > 2 ? "0x%016llX," : "0x%04llX,",
                      static_cast<unsigned long long>(values[i]));
        out << (i % perLine == 0 ? "  " : " ") << buf
            << (i % perLine == perLine - 1 || i + 1 == values.size() ? "\n" : "");
    }
    out << "};\n\n";
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2)
        fail("usage: sjis_tablegen OUT.inc | --report");
    Generator generator;
    Tables t = generator.build();
    if (std::strcmp(argv[1], "--report") == 0) {
        generator.report(t);
        return 0;
    }

    std::ostringstream out;
    out << "// Code page 932 tables, generated at build time by sjis_tablegen from the C\n"
           "// library's iconv CP932 converter. Do not edit.\n\n";
    out << "// What each byte decodes to when it starts no 2-byte code: ASCII and\n"
           "// half-width katakana are characters, any other byte U+F700 | byte.\n";
    writeArray(out, "char16_t", "kByte", t.byte);
    out << "// Lead byte -> row of kPairs; 0 (a row of zeros) where the byte leads no code.\n";
    writeArray(out, "uint8_t", "kLeadRow", t.leadRow);
    out << "// Row * 256 + trail byte -> character; 0 where the pair is no code.\n";
    writeArray(out, "char16_t", "kPairs", t.pairs);
    out << "// Character -> 0x100 | byte, or lead << 8 | trail; 0 where CP932 has no code.\n"
           "// Duplicate codes give the preferred one; the best-fit list is included.\n";
    writeArray(out, "uint16_t", "kEncode", t.encode);
    out << "// Characters that are written as themselves (bit ch % 64 of word ch / 64):\n"
           "// ASCII and every character some code decodes to; not the best fits.\n";
    writeArray(out, "uint64_t", "kFits", t.fits);
    out << "// Duplicate codes, written as their preferred code: " << t.duplicates << "\n";
    out << "// Character << 16 | code, for each of those codes that is not written, sorted.\n";
    writeArray(out, "uint32_t", "kAlternates", t.alternates);

    std::string text = out.str();
    std::string tmp = std::string(argv[1]) + ".tmp";
    {
        std::ofstream file(tmp, std::ios::binary | std::ios::trunc);
        file << text;
        if (!file.flush())
            fail("cannot write " + tmp);
    }
    if (std::rename(tmp.c_str(), argv[1]) != 0)
        fail(std::string("cannot rename ") + tmp + ": " + std::strerror(errno));
    return 0;
}
