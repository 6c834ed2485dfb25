// bunzora-cli's --fields-json reader over any bytes: it never crashes, it
// accepts exactly the UTF-8 JSON objects of strings under known keys (the
// same document parsed into a tree by nlohmann/json says so too, with the
// same values), it refuses everything else with one message naming the file
// and the JSON or UTF-8 exit code, and what read --json writes for accepted
// values reads back as the same values.
#include "cli/exitcodes.h"
#include "cli/fields.h"
#include "cli/messages.h"
#include "cli/text.h"
#include "core/document.h"
#include "fuzz/check.h"

#include <nlohmann/json.hpp>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace {

// What a tree parse says of the document: the values of an object of
// strings under known keys, or nothing.
std::optional<cli::Values> byTree(std::string_view bytes)
{
    const nlohmann::json doc = nlohmann::json::parse(bytes, nullptr, false);
    if (doc.is_discarded() || !doc.is_object())
        return std::nullopt;
    cli::Values values;
    for (const auto& [key, value] : doc.items()) {
        if (!value.is_string())
            return std::nullopt;
        std::optional<std::u16string>* slot = nullptr;
        for (std::size_t i = 0; i < core::kFieldKeys.size(); ++i)
            if (key == core::kFieldKeys[i])
                slot = &values.fields[i];
        if (key == cli::kExplanationKey)
            slot = &values.explanation;
        if (!slot)
            return std::nullopt;
        std::u16string text;
        FUZZ_CHECK(!cli::appendUtf16(value.get<std::string>(), text),
                   "the tree holds a string that is not UTF-8");
        *slot = std::move(text);
    }
    return values;
}

bool same(const cli::Values& a, const cli::Values& b)
{
    return a.fields == b.fields && a.explanation == b.explanation;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    std::string_view withoutMark = bytes;
    if (withoutMark.starts_with("\xEF\xBB\xBF"))
        withoutMark.remove_prefix(3);
    const std::string input = "input " + fuzzcheck::hex(bytes);
    const bool utf8 = !cli::checkUtf8(withoutMark);
    const std::optional<cli::Values> expected = utf8 ? byTree(withoutMark) : std::nullopt;

    cli::Values values;
    try {
        values = cli::parseFieldsJson(bytes, "f.json");
    } catch (const cli::Failure& f) {
        FUZZ_CHECK(f.exit == (utf8 ? cli::BadJson : cli::NotUtf8), input);
        FUZZ_CHECK(f.lines.size() == 1 && f.lines[0].starts_with("f.json: "), input);
        FUZZ_CHECK(!cli::checkUtf8(f.lines[0]), input);
        FUZZ_CHECK(!expected, input + "\nrefused, but a tree parse takes it");
        return 0;
    }
    FUZZ_CHECK(utf8, input);
    FUZZ_CHECK(expected && same(values, *expected), input + "\ntaken, but a tree parse gives other values");

    // As read --json writes them, and read back.
    std::array<std::u16string, readme::kFieldCount> fields;
    for (std::size_t i = 0; i < fields.size(); ++i)
        fields[i] = values.fields[i].value_or(std::u16string());
    const std::u16string explanation = values.explanation.value_or(std::u16string());
    const std::string written = cli::fieldsJson(fields, explanation);
    const cli::Values back = cli::parseFieldsJson(written, "written");
    for (std::size_t i = 0; i < fields.size(); ++i)
        FUZZ_CHECK(back.fields[i] == fields[i], input + "\nwritten " + written);
    FUZZ_CHECK(back.explanation == explanation, input + "\nwritten " + written);
    return 0;
}
