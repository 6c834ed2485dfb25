// The draft reader over any bytes: it never crashes; whatever it accepts in
// the current version writes back to the very same bytes (a draft file has one
// spelling), and whatever it accepts of version 1 writes a draft that reads
// back the same; a draft made of the input reads back as itself unless one of
// its nine fields holds a CR, an LF or a NUL, which is refused; and the
// bounded file read gives the input back from a file, while a file one byte
// over the bound is not read at all.
#include "drafts/draft.h"
#include "fuzz/check.h"
#include "fuzz/scratch.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const std::optional<drafts::Draft> d = drafts::parse(bytes);
    if (d) {
        const std::string again = drafts::serialize(*d);
        const bool current =
            bytes.substr(14).starts_with("version " + std::to_string(drafts::kVersion) + "\n");
        if (current && again != bytes)
            fuzzcheck::fail(__FILE__, __LINE__, "an accepted draft does not write back the same",
                            fuzzcheck::hex(bytes) + "\nwrites\n" + fuzzcheck::hex(again));
        const std::optional<drafts::Draft> back = drafts::parse(again);
        if (!back || !(*back == *d))
            fuzzcheck::fail(__FILE__, __LINE__, "a written draft does not read back", fuzzcheck::hex(bytes));
    }
    // Any draft, whatever its texts, reads back as itself.
    drafts::Draft made;
    made.savedAt = static_cast<std::int64_t>(size);
    made.previewShown = size % 2 == 1;
    for (std::size_t i = 0; i < made.fields.size(); ++i)
        made.fields[i] = std::string(bytes.substr(0, i * 3 < size ? i * 3 : size));
    made.explanation = std::string(bytes);
    made.preview = std::string(bytes.substr(size / 2));
    made.savedFile = std::string(bytes.substr(0, bytes.find('\0')));
    bool clean = true;
    for (const std::string& f : made.fields)
        clean = clean && f.find_first_of(std::string_view("\r\n\0", 3)) == std::string::npos;
    const std::optional<drafts::Draft> made_back = drafts::parse(drafts::serialize(made));
    if (clean && (!made_back || !(*made_back == made)))
        fuzzcheck::fail(__FILE__, __LINE__, "a draft made of the input does not read back",
                        fuzzcheck::hex(bytes));
    if (!clean && made_back)
        fuzzcheck::fail(__FILE__, __LINE__, "a field with a line break or a NUL was accepted",
                        fuzzcheck::hex(bytes));

    // The bounded read: the input from a file, whole; once per run, a
    // (sparse) file one byte over the bound, refused before it is read.
    const std::filesystem::path file = fuzzscratch::folder("draft") / "input.draft";
    fuzzscratch::put(file, bytes);
    if (drafts::readFile(file.string()) != std::optional<std::string>(bytes))
        fuzzcheck::fail(__FILE__, __LINE__, "a file within the bound does not read whole",
                        fuzzcheck::hex(bytes));
    static const bool overBound = [] {
        const std::filesystem::path big = fuzzscratch::folder("draft") / "big.draft";
        fuzzscratch::put(big, "Bunzora draft\n");
        std::filesystem::resize_file(big, drafts::kMaxFileBytes + 1);
        const bool refused = !drafts::readFile(big.string());
        std::filesystem::remove(big);
        return refused;
    }();
    if (!overBound)
        fuzzcheck::fail(__FILE__, __LINE__, "a file over the bound was read", {});
    return 0;
}
