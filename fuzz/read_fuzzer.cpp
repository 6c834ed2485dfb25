// Read over the whole bytes of a file: it never crashes, every answer obeys
// the reader's rules, and it agrees with the same rules written out the slow
// way over a list of lines.
#include "check.h"
#include "readme.h"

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

// The file rule: CR LF, a lone CR and a lone LF each end a line, a break at
// the very end opens no further line, the first NUL ends the text.
std::vector<std::string> linesOf(std::string_view bytes)
{
    if (const std::size_t nul = bytes.find('\0'); nul != std::string_view::npos)
        bytes = bytes.substr(0, nul);
    std::vector<std::string> lines;
    std::string line;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const char c = bytes[i];
        if (c == '\r' || c == '\n') {
            lines.push_back(line);
            line.clear();
            if (c == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n')
                ++i;
        } else {
            line += c;
        }
    }
    if (!line.empty())
        lines.push_back(line);
    return lines;
}

// The reader, one step at a time: trailing empty lines dropped, the signature
// check, the header lines taken by label up to the separator line when they
// are there, by position otherwise.
ReadResult slowRead(std::string_view bytes)
{
    std::vector<std::string> lines = linesOf(bytes);
    while (!lines.empty() && lines.back().empty())
        lines.pop_back();
    ReadResult r;
    if (lines.empty())
        return r;
    if (lines.back() != kSig) {
        r.status = Status::NotSigned;
        return r;
    }
    auto joinFrom = [&](std::size_t first) {
        std::string out;
        for (std::size_t i = first; i < lines.size(); ++i)
            out += (i == first ? "" : "\r\n") + lines[i];
        return out;
    };
    readme::FieldValues byLabel{};
    std::size_t nextField = 0;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (lines[i] == kSep) {
            r.status = Status::Ok;
            r.values = byLabel;
            r.explanation = joinFrom(i + 1);
            return r;
        }
        std::size_t n = nextField;
        while (n < readme::kFields.size() && lines[i].compare(0, readme::kLabelBytes, readme::kFields[n].label) != 0)
            ++n;
        if (n == readme::kFields.size())
            break;
        byLabel[n] = lines[i].substr(readme::kLabelBytes);
        nextField = n + 1;
    }
    const int count = static_cast<int>(lines.size());
    if (count < 11) {
        r.status = Status::TooShort;
        r.index = count <= 8 ? count : 10;
        return r;
    }
    r.status = Status::Ok;
    for (std::size_t n = 0; n < readme::kFields.size(); ++n)
        r.values[n] = lines[n].size() > readme::kLabelBytes ? lines[n].substr(readme::kLabelBytes) : "";
    r.explanation = joinFrom(10);
    return r;
}

bool holdsBreakOrNul(std::string_view s) { return s.find_first_of(std::string_view("\r\n\0", 3)) != s.npos; }


bool same(const ReadResult& a, const ReadResult& b)
{
    return a.status == b.status && a.index == b.index &&
           (a.status != Status::Ok || (a.values == b.values && a.explanation == b.explanation));
}

std::string describe(const ReadResult& r)
{
    std::string s = "status " + std::to_string(static_cast<int>(r.status)) + " index " + std::to_string(r.index);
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

    const ReadResult slow = slowRead(bytes);
    FUZZ_CHECK(same(r, slow), input + "\nexpected " + describe(slow));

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
