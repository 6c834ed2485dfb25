// bunzora-cli's UTF-8 decoding over any bytes: the fast decoder, the plain
// one and the check agree on where the first bad byte is, and so does the C
// library's converter (glibc iconv, an implementation of its own); on good
// input the UTF-16 is the converter's, and it gives the same bytes back. The
// core's names for messages (displayName, over the same scanner) leave good
// input as it is and escape something in any other. A piece read cut at any
// point ends with whole sequences, and a place in the text is always "line
// L, column C".
#include "cli/text.h"
#include "core/document.h"
#include "fuzz/check.h"

#include <iconv.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace {

struct Converted {
    std::u16string text;
    bool ok = false;
    bool truncated = false;  // the text ends inside a character
    std::size_t stop = 0;    // where a bad sequence starts
};

Converted byIconv(std::string_view bytes)
{
    static const iconv_t cd = iconv_open("UTF-16LE", "UTF-8");
    FUZZ_CHECK(cd != iconv_t(-1), "no UTF-8 to UTF-16LE converter");
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    std::string out(bytes.size() * 2 + 8, '\0');
    char* in = const_cast<char*>(bytes.data());
    std::size_t inLeft = bytes.size();
    char* o = out.data();
    std::size_t outLeft = out.size();
    Converted c;
    const std::size_t r = iconv(cd, &in, &inLeft, &o, &outLeft);
    c.ok = r != std::size_t(-1);
    c.truncated = !c.ok && errno == EINVAL;
    c.stop = std::size_t(in - bytes.data());
    const std::size_t units = (out.size() - outLeft) / 2;
    for (std::size_t i = 0; i < units; ++i)
        c.text += char16_t(static_cast<unsigned char>(out[2 * i]) |
                           static_cast<unsigned char>(out[2 * i + 1]) << 8);
    return c;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const std::string input = "input " + fuzzcheck::hex(bytes);

    std::u16string fast, plain;
    const auto fastError = cli::appendUtf16(bytes, fast);
    const auto plainError = cli::appendUtf16Plainly(bytes, plain);
    const auto checked = cli::checkUtf8(bytes);
    FUZZ_CHECK(bool(fastError) == bool(plainError) && bool(fastError) == bool(checked), input);
    const Converted reference = byIconv(bytes);
    FUZZ_CHECK(reference.ok == !fastError, input);
    // A name shows as it is unless it is not UTF-8 or holds a control
    // character (C0, DEL or C1), which it shows escaped.
    bool controls = false;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(bytes[i]);
        controls = controls || c < 0x20 || c == 0x7f ||
            (c == 0xc2 && i + 1 < bytes.size() && static_cast<unsigned char>(bytes[i + 1]) <= 0x9f &&
             static_cast<unsigned char>(bytes[i + 1]) >= 0x80);
    }
    FUZZ_CHECK((core::displayName(bytes) == bytes) == (!fastError && !controls), input);

    if (fastError) {
        FUZZ_CHECK(fastError->offset == plainError->offset && fastError->truncated == plainError->truncated,
                   input);
        FUZZ_CHECK(fastError->offset == checked->offset && fastError->truncated == checked->truncated, input);
        // The converter calls a sequence cut by the end incomplete even when
        // its second byte already rules it out (F4 90 at the end); the
        // decoders say it is bad where it starts, which is where the
        // converter stopped either way.
        if (fastError->truncated)
            FUZZ_CHECK(reference.truncated && fastError->offset == size && reference.stop < size, input);
        else
            FUZZ_CHECK(fastError->offset == reference.stop, input);
        const std::string message = cli::notUtf8(bytes, *fastError);
        FUZZ_CHECK(message.starts_with("not UTF-8 text: line "), message);
    } else {
        FUZZ_CHECK(fast == plain, input);
        FUZZ_CHECK(fast == reference.text, input);
        FUZZ_CHECK(cli::toUtf8(fast) == bytes, input);
        // Cut anywhere: the whole sequences before the cut are good UTF-8,
        // and at most three bytes wait for the next piece.
        for (std::size_t cut : {size / 3, size / 2, size - size / 5}) {
            const std::size_t whole = cli::wholeSequences(bytes.substr(0, cut));
            FUZZ_CHECK(whole <= cut && cut - whole <= 3, input);
            FUZZ_CHECK(!cli::checkUtf8(bytes.substr(0, whole)), input);
        }
    }
    const std::string place = cli::placeOf(bytes, size / 2);
    FUZZ_CHECK(place.starts_with("line ") && place.find(", column ") != std::string::npos, place);
    return 0;
}
