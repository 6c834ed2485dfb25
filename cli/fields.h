// The values of a readme as text: the nine header values and the
// explanation, with the names the command line and the JSON files use for
// them, and the JSON reading and writing.
#pragma once

#include "readme/readme.h"

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace cli {

// The JSON key of the explanation, after the nine of core::kFieldKeys.
inline constexpr std::string_view kExplanationKey = "explanation";
inline constexpr std::size_t kUpdatedField = 5;

// Values as UTF-16 text; a value that was not given is empty (no header
// line). The explanation's line breaks are '\n' (or CR LF, or a lone CR).
struct Values {
    std::array<std::optional<std::u16string>, readme::kFieldCount> fields;
    std::optional<std::u16string> explanation;
};

// Reads a --fields-json file's bytes: UTF-8 JSON, an object whose members
// are strings under the keys above (a byte-order mark at the start is
// dropped). Throws Failure{NotUtf8 or BadJson} whose message begins with
// name (the file's name as shown).
Values parseFieldsJson(std::string_view bytes, std::string_view name);

// Appends text as a JSON string: the escapes of fieldsJson below.
void appendJsonString(std::string& out, std::u16string_view text);

// The values as pretty JSON, keys in field order, then the explanation.
// Characters U+F700..U+F7FF, which stand for bytes that are not Shift-JIS,
// are written as \uF7xx escapes, as are the control characters; the rest is
// UTF-8 as it is.
std::string fieldsJson(const std::array<std::u16string, readme::kFieldCount>& fields,
                       std::u16string_view explanation);

}  // namespace cli
