// The values of a readme as text: the nine header values and the
// explanation, with the names the command line and the JSON files use for
// them, and the JSON reading and writing.
#pragma once

#include "readme.h"

#include <QString>
#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace cli {

// The names of the nine fields in header-line order: the long option names
// of compose and the keys of the JSON files.
inline constexpr std::array<std::string_view, readme::kFieldCount> kFieldKeys = {
    "name", "version", "copyright", "purpose", "environment", "updated", "extraction", "kind", "development"};
inline constexpr std::string_view kExplanationKey = "explanation";

// Values as text; a value that was not given is empty (no header line).
// The explanation's line breaks are '\n' (or CR LF, or a lone CR).
struct Values {
    std::array<std::optional<QString>, readme::kFieldCount> fields;
    std::optional<QString> explanation;
};

// Reads a --fields-json file's bytes: UTF-8 JSON, an object whose members
// are strings under the keys above. Throws Failure{NotUtf8 or BadJson}
// naming `what` (the file).
Values parseFieldsJson(std::string_view bytes, const QString& what);

// The values as pretty JSON, keys in field order, then the explanation.
// Characters U+F700..U+F7FF, which stand for bytes that are not Shift-JIS,
// are written as \uF7xx escapes, as are the control characters.
std::string fieldsJson(const std::array<QString, readme::kFieldCount>& fields, const QString& explanation);

}  // namespace cli
