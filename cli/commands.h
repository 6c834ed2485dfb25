// The three commands of bunzora-cli over the document core. Each returns the
// exit code or throws Failure; nothing is written before every input has
// been checked.
#pragma once

#include "cli/exitcodes.h"
#include "core/document.h"
#include "readme/readme.h"

#include <array>
#include <cstddef>
#include <optional>
#include <string>

namespace cli {

// The most bytes bunzora-cli reads from one input (a file or standard
// input): the windows' open reads no more either.
inline constexpr std::size_t kInputLimit = core::kLargestFile;

// "-" as a file name: standard input, or standard output for -o.
inline constexpr std::string_view kStandardStream = "-";

struct ComposeOptions {
    // The values given as options, as the command line's bytes.
    std::array<std::optional<std::string>, readme::kFieldCount> fields;
    std::optional<std::string> fieldsJson;   // path, or "-"
    std::optional<std::string> explanation;  // path, or "-"
    std::optional<std::string> output;       // path, or "-"; standard output without it
    bool fit = false;                        // write "?" for characters without a code
    std::optional<std::string> fromExe;      // path: the values a Windows executable gives
};

Exit compose(const ComposeOptions& options);
// fromUnicode: a file of UTF-8 or UTF-16 (with its mark) text is converted to
// Shift-JIS first.
Exit read(const std::string& path, bool json, bool fromUnicode = false);
Exit check(const std::string& path);
// What a Windows executable says (its header, its version resource) and the
// field values compose --from-exe takes from it.
Exit exeInfo(const std::string& path, bool json);

}  // namespace cli
