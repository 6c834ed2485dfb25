// The profile (INI) file, over bytes. Each call reaches the file at once; the
// file is never cached. Names match without regard to ASCII case; blanks around
// names and values are trimmed; one pair of matching quotes around a value is
// stripped on read. A write keeps every other byte of the file and replaces it
// whole through a temporary file beside it.
#pragma once

#include <cstddef>
#include <stdexcept>
#include <string>
#include <string_view>

namespace profile {

// Raised when a value cannot be written; what() names the file.
class WriteError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The value of key in section, or def when the file, section or key is missing
// or the file cannot be read. At most bufferSize - 1 bytes come back.
std::string readString(const std::string& path, std::string_view section, std::string_view key,
                       std::string_view def, std::size_t bufferSize = 2048);

// Sets key in section to value, creating the file and the section as needed.
// Throws WriteError when the file cannot be written, and for a value holding
// CR, LF or NUL, which would add lines to the file.
void writeString(const std::string& path, std::string_view section, std::string_view key,
                 std::string_view value);

// The executable's path with its extension replaced by ".ini". The extension
// starts at the last '.' after the last '\', '/' or ':'; without one, ".ini"
// is appended.
std::string settingsPathFor(std::string_view executablePath);

}  // namespace profile
