// The few calls bunzora-cli makes to the operating system itself (files go
// through the core), behind one small interface: os_posix.cpp is the half for
// Linux and other POSIX systems; a half for Windows sits beside it with the
// same functions. Paths are the bytes the command line gave.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace cli::os {

// The path of the running executable, or empty when the system cannot tell;
// the backup folder of a save in place is found from it (settings/location.h).
std::string executablePath();

// Sets the process up before anything else runs: a closed pipe on standard
// output is a write error (exit code 7), not a signal that ends the program.
void prepare();

// The size of the file at path as the system tells it (following symbolic
// links), or nothing when it cannot tell: the open command then says why.
std::optional<std::uintmax_t> fileSize(const std::string& path);

// Reads at most n bytes of standard input into to; 0 at its end (or when
// there is none). A read error throws ReadError with the system's reason.
struct ReadError : std::runtime_error {
    using std::runtime_error::runtime_error;
};
std::size_t readStandardInput(char* to, std::size_t n);

// Writes all the bytes; throws WriteError with the system's reason.
struct WriteError : std::runtime_error {
    using std::runtime_error::runtime_error;
};
void writeStandardOutput(std::string_view bytes);
// Whether standard output is a terminal (a console on Windows), not a file or
// a pipe.
bool standardOutputIsTerminal();
void writeStandardError(std::string_view bytes);

}  // namespace cli::os
