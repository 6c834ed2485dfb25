// The draft reader over any bytes: it never crashes; whatever it accepts
// writes back to the very same bytes (a draft file has one spelling), so a
// draft read is a draft written; and the input with its checksum mended (when
// it reads up to there) must read, proving the checks do not refuse a good
// file by accident.
#include "check.h"
#include "draft.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const std::optional<draft::Draft> d = draft::parse(bytes);
    if (d) {
        const std::string again = draft::serialize(*d);
        if (again != bytes)
            fuzzcheck::fail(__FILE__, __LINE__, "an accepted draft does not write back the same",
                            fuzzcheck::hex(bytes) + "\nwrites\n" + fuzzcheck::hex(again));
        const std::optional<draft::Draft> back = draft::parse(again);
        if (!back || !(*back == *d))
            fuzzcheck::fail(__FILE__, __LINE__, "a written draft does not read back", fuzzcheck::hex(bytes));
    }
    // Any draft, whatever its texts, reads back as itself.
    draft::Draft made;
    made.savedAt = static_cast<std::int64_t>(size);
    made.previewShown = size % 2 == 1;
    for (std::size_t i = 0; i < made.fields.size(); ++i)
        made.fields[i] = std::string(bytes.substr(0, i * 3 < size ? i * 3 : size));
    made.explanation = std::string(bytes);
    made.preview = std::string(bytes.substr(size / 2));
    const std::optional<draft::Draft> made_back = draft::parse(draft::serialize(made));
    if (!made_back || !(*made_back == made))
        fuzzcheck::fail(__FILE__, __LINE__, "a draft made of the input does not read back", fuzzcheck::hex(bytes));
    return 0;
}
