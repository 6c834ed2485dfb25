// The profile file: a write changes only the line of its key (or adds the key,
// or the section and the key), keeps every other line byte for byte, and the
// key then reads back as the value written, cut where a Shift-JIS character
// ends at or below 2047 bytes; a write that is refused leaves the file as it
// was; a read never gives more than 2047 bytes; nothing is left
// behind in the folder. And the round trip the main window makes: the three
// remembered values read from the file, whatever it holds, are stored again
// through one accessor each for the load and the store; the store goes
// through, the values read back as they were, and storing them once more
// changes no byte.
//
// The input is split at the byte 0x1E into the file's content, the section,
// the key and the value (the last three parts; missing ones default to
// "syoki" / "cyosaku" / ""). An empty content means no file at all. The files
// live in a folder of their own under /dev/shm where there is one, so the
// flushes to disk cost nothing.
#include "fuzz/check.h"
#include "fuzz/scratch.h"
#include "settings/profile.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct Line {
    std::string_view text;
    std::string_view eol;
    bool operator==(const Line&) const = default;
};

std::vector<Line> linesOf(std::string_view data)
{
    std::vector<Line> lines;
    std::size_t start = 0;
    while (start < data.size()) {
        std::size_t i = start;
        while (i < data.size() && data[i] != '\r' && data[i] != '\n')
            ++i;
        std::size_t end = i;
        if (i < data.size())
            end = (data[i] == '\r' && i + 1 < data.size() && data[i + 1] == '\n') ? i + 2 : i + 1;
        lines.push_back({data.substr(start, i - start), data.substr(i, end - i)});
        start = end;
    }
    return lines;
}

const fs::path& folder()
{
    return fuzzscratch::folder("profile");
}

using fuzzscratch::contentOf;
using fuzzscratch::put;

// The value as a read gives it back: its longest start of at most limit
// bytes that ends where a character ends, a Shift-JIS lead byte (81..9F,
// E0..FC) taking the byte after it (a last lead byte is a character alone).
std::string readBack(std::string_view value, std::size_t limit)
{
    std::size_t end = 0;
    while (end < value.size()) {
        const auto b = static_cast<unsigned char>(value[end]);
        const bool lead = (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
        const std::size_t next = end + (lead && end + 1 < value.size() ? 2 : 1);
        if (next > limit)
            break;
        end = next;
    }
    return std::string(value.substr(0, end));
}

std::size_t entries()
{
    std::size_t n = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(folder()))
        ++n;
    return n;
}

// The load and store of the main window over the file as it is: the values
// read are stored again. Returns nothing; checks stop the run.
void loadThenStore(const std::string& path, const std::string& what)
{
    static const char* const keys[] = {"cyosaku", "kaitou", "kaihatu"};
    std::string values[3];
    {
        settings::profile::File load(path);
        for (int i = 0; i < 3; ++i)
            values[i] = load.readString("syoki", keys[i], "");
    }
    for (const std::string& v : values)
        FUZZ_CHECK(v.find_first_of(std::string_view("\r\n\0", 3)) == std::string::npos,
                   what + "\nread " + fuzzcheck::hex(v));
    auto store = [&] {
        settings::profile::File file(path);
        for (int i = 0; i < 3; ++i) {
            try {
                file.writeString("syoki", keys[i], values[i]);
            } catch (const settings::profile::WriteError& e) {
                FUZZ_CHECK(false, what + "\nstoring " + fuzzcheck::hex(values[i]) + ": " + e.what());
            }
        }
    };
    store();
    const std::string once = contentOf(path);
    for (int i = 0; i < 3; ++i)
        FUZZ_CHECK(settings::profile::readString(path, "syoki", keys[i], "\x01") == values[i],
                   what + "\nafter " + fuzzcheck::hex(once));
    store();
    FUZZ_CHECK(contentOf(path) == once, what + "\nafter " + fuzzcheck::hex(once));
    FUZZ_CHECK(entries() == 1u, what + "\nleft behind in the folder");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view in(reinterpret_cast<const char*>(data), size);
    std::vector<std::string_view> parts = fuzzcheck::split(in, '\x1e');
    std::string_view section = "syoki", key = "cyosaku", value;
    if (parts.size() >= 4) {
        value = parts.back();
        parts.pop_back();
    }
    if (parts.size() >= 3) {
        key = parts.back();
        parts.pop_back();
    }
    if (parts.size() >= 2) {
        section = parts.back();
        parts.pop_back();
    }
    std::string old;
    for (std::size_t i = 0; i < parts.size(); ++i)
        old += std::string(i ? "\x1e" : "") + std::string(parts[i]);

    const fs::path file = folder() / "bunzora.ini";
    const std::string path = file.string();
    std::error_code ec;
    fs::remove(file, ec);
    if (!old.empty())
        put(file, old);
    const std::string what = "file " + fuzzcheck::hex(old) + "\nsection " + fuzzcheck::hex(section) +
        "\nkey " + fuzzcheck::hex(key) + "\nvalue " + fuzzcheck::hex(value);

    loadThenStore(path, what);
    fs::remove(file, ec);
    if (!old.empty())
        put(file, old);

    // Reads: never more than the buffer less one byte, and the default is cut
    // the same way.
    const std::string before = settings::profile::readString(path, section, key, value);
    FUZZ_CHECK(before.size() <= 2047, what);
    FUZZ_CHECK(settings::profile::readString(path, section, key, value, 5).size() <= 4, what);
    FUZZ_CHECK(settings::profile::readString(path, section, key, "", 1).empty(), what);

    bool written = true;
    try {
        settings::profile::writeString(path, section, key, value);
    } catch (const settings::profile::WriteError& e) {
        written = false;
        FUZZ_CHECK(std::string_view(e.what()).find(path) != std::string_view::npos, what + "\n" + e.what());
    }
    FUZZ_CHECK(entries() == (old.empty() && !written ? 0u : 1u), what + "\nleft behind in the folder");
    if (!written) {
        FUZZ_CHECK(contentOf(file) == old, what);
        return 0;
    }
    const std::string now = contentOf(file);
    const std::string detail = what + "\nafter " + fuzzcheck::hex(now);

    // Read back: the value as written, cut at a character at or below 2047 bytes.
    const std::string back = settings::profile::readString(path, section, key, "\x01 not found");
    FUZZ_CHECK(back == readBack(value, 2047), detail + "\nread back " + fuzzcheck::hex(back));
    // Writing the same value again changes nothing.
    settings::profile::writeString(path, section, key, value);
    FUZZ_CHECK(contentOf(file) == now, detail);

    // The lines outside the change are the old ones, byte for byte: the new
    // file is the old one with at most one line changed - the key's line, its
    // key and '=' kept, or the last line given the ending it lacked - and at
    // most two lines added (the key's line, or the section's header and it).
    const std::vector<Line> o = linesOf(old), n = linesOf(now);
    std::size_t p = 0;
    while (p < o.size() && p < n.size() && o[p] == n[p])
        ++p;
    std::size_t s = 0;
    while (s < o.size() - p && s < n.size() - p && o[o.size() - 1 - s] == n[n.size() - 1 - s])
        ++s;
    const std::size_t oldMiddle = o.size() - p - s, newMiddle = n.size() - p - s;
    FUZZ_CHECK(oldMiddle <= 1 && newMiddle >= oldMiddle && newMiddle <= oldMiddle + 2, detail);
    if (oldMiddle == 1) {
        const Line& was = o[p];
        const Line& is = n[p];
        const bool endingAdded =
            was.eol.empty() && p == o.size() - 1 && is.text == was.text && !is.eol.empty();
        const std::size_t eq = was.text.find('=');
        const bool valueChanged = newMiddle == 1 && eq != std::string_view::npos && is.eol == was.eol &&
            is.text.substr(0, eq + 1) == was.text.substr(0, eq + 1);
        FUZZ_CHECK(endingAdded || valueChanged, detail);
    }
    // Every line added ends with a line break.
    for (std::size_t i = p + oldMiddle; i < p + newMiddle; ++i)
        FUZZ_CHECK(!n[i].eol.empty(), detail);
    return 0;
}
