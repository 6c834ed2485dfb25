// The three commands of bunzora-cli. Each returns the exit code or throws
// Failure; nothing is written before every input has been checked.
#pragma once

#include "exitcodes.h"
#include "readme.h"

#include <array>
#include <optional>
#include <string>

namespace cli {

struct ComposeOptions {
    // The values given as options, as the command line's bytes.
    std::array<std::optional<std::string>, readme::kFieldCount> fields;
    std::optional<std::string> fieldsJson;   // path
    std::optional<std::string> explanation;  // path, or "-" for standard input
    std::optional<std::string> output;       // path; standard output without it
    bool fit = false;                        // write "?" for characters without a code
};

Exit compose(const ComposeOptions& options);
Exit read(const std::string& path, bool json);
Exit check(const std::string& path);

}  // namespace cli
