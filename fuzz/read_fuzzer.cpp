// Read over the whole bytes of a file: it never crashes, every answer obeys
// the reader's rules, and it agrees with the reference version of Read, the
// same rules written out plainly over a list of lines.
#include "fuzz/check.h"
#include "readme/readme.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

using readme::ReadResult;
using Status = ReadResult::Status;

namespace {

const std::string kSig(readme::kSignatureLine);
const std::string kSep(readme::kSeparatorLine);

bool holdsBreakOrNul(std::string_view s)
{
    return s.find_first_of(std::string_view("\r\n\0", 3)) != s.npos;
}

bool same(const ReadResult& a, const ReadResult& b)
{
    return a.status == b.status && a.index == b.index &&
        (a.status != Status::Ok || (a.values == b.values && a.explanation == b.explanation));
}

std::string describe(const ReadResult& r)
{
    std::string s =
        "status " + std::to_string(static_cast<int>(r.status)) + " index " + std::to_string(r.index);
    if (r.status == Status::Ok) {
        for (const std::string& v : r.values)
            s += "\n  value " + fuzzcheck::hex(v, 40);
        s += "\n  explanation " + fuzzcheck::hex(r.explanation, 80);
    }
    return s;
}

}  // namespace

namespace {

void checkRead(const std::uint8_t* data, std::size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const ReadResult r = readme::read(bytes);
    const std::string input = "input " + fuzzcheck::hex(bytes) + "\ngot " + describe(r);

    switch (r.status) {
    case Status::Ok: {
        FUZZ_CHECK(r.index == -1, input);
        for (const std::string& v : r.values)
            FUZZ_CHECK(!holdsBreakOrNul(v), input);
        const std::string_view e = r.explanation;
        FUZZ_CHECK(e.find('\0') == e.npos, input);
        FUZZ_CHECK(fuzzcheck::onlyCrLfBreaks(e), input);
        FUZZ_CHECK(e.ends_with(kSig), input);
        FUZZ_CHECK(e.size() == kSig.size() || e.substr(0, e.size() - kSig.size()).ends_with("\r\n"), input);
        break;
    }
    case Status::TooShort:
        FUZZ_CHECK((r.index >= 1 && r.index <= 8) || r.index == 10, input);
        break;
    case Status::NoLine:
    case Status::NotSigned:
        FUZZ_CHECK(r.index == -1, input);
        break;
    default:
        FUZZ_CHECK(false, input);
    }

    const ReadResult expected = readme::reference::read(bytes);
    FUZZ_CHECK(same(r, expected), input + "\nexpected " + describe(expected));

    // Line breaks added at the end, and anything after a NUL, change nothing.
    std::string more(bytes);
    more += "\r\n\n";
    FUZZ_CHECK(same(readme::read(more), r), input);
    more.assign(bytes);
    more.push_back('\0');
    more += kSig;
    FUZZ_CHECK(same(readme::read(more), r), input);
}

// The input repeated to at least 40000 bytes, so that the reader's 64-byte
// blocks and 16 KB chunks are crossed at every offset the input can shift.
std::string tiled(const std::uint8_t* data, std::size_t size)
{
    std::string out;
    while (out.size() < 40000)
        out.append(reinterpret_cast<const char*>(data), size);
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    checkRead(data, size);
    // A first byte 01 asks for the rest repeated into a large text as well.
    if (size > 1 && data[0] == 0x01) {
        const std::string big = tiled(data + 1, size - 1);
        checkRead(reinterpret_cast<const std::uint8_t*>(big.data()), big.size());
    }
    return 0;
}
