// The executable reader over any bytes: it never crashes or hangs, a refusal
// carries nothing of the version resource, what the field values say obeys
// the field rule, and the bytes bytesNeeded names read exactly as the whole
// (readFrom reads no more than those).
#include "exeinfo/exefields.h"
#include "exeinfo/exeinfo.h"
#include "fuzz/check.h"
#include "sjis/sjis.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace {

constexpr std::size_t kFieldBytes = 46;  // core::kFieldMaxBytes

void checkExeinfo(const std::uint8_t* data, std::size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const exeinfo::ReadResult r = exeinfo::read(bytes);
    const std::string input = "input " + fuzzcheck::hex(bytes);
    using Status = exeinfo::ReadResult::Status;

    if (r.status != Status::Ok) {
        FUZZ_CHECK(!r.info.fixed && r.info.tables.empty(), input);
        if (r.status == Status::NotExecutable)
            FUZZ_CHECK(!exeinfo::bytesNeeded(bytes), input);
        return;
    }
    FUZZ_CHECK(bytes.starts_with("MZ"), input);

    // Each value fits a field as typed, in field order, one per field.
    std::size_t last = 0;
    bool first = true;
    for (const exeinfo::Value& v : exeinfo::fieldValues(r.info, 1700000000, kFieldBytes)) {
        FUZZ_CHECK(!v.text.empty(), input);
        FUZZ_CHECK(sjis::encode(v.text).size() <= kFieldBytes, input);
        FUZZ_CHECK(sjis::fitLine(v.text, kFieldBytes) == v.text, input);
        FUZZ_CHECK(v.field == 0 || v.field == 1 || v.field == 2 || v.field == 4 || v.field == 5, input);
        FUZZ_CHECK(first || v.field > last, input);
        first = false;
        last = v.field;
    }

    // The bytes readFile would read give the same answer.
    const auto needed = exeinfo::bytesNeeded(bytes);
    FUZZ_CHECK(needed.has_value(), input);
    if (*needed < bytes.size()) {
        const exeinfo::ReadResult part = exeinfo::read(bytes.substr(0, std::size_t(*needed)));
        FUZZ_CHECK(part.status == r.status && part.info.version == r.info.version &&
                       part.info.tables.size() == r.info.tables.size() &&
                       part.info.header.timeStamp == r.info.header.timeStamp &&
                       part.info.header.reproducible == r.info.header.reproducible,
                   input);
        for (std::size_t i = 0; i < r.info.tables.size(); ++i)
            FUZZ_CHECK(part.info.tables[i].strings == r.info.tables[i].strings, input);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    checkExeinfo(data, size);
    return 0;
}
