// How bunzora-cli says what went wrong: every line on standard error is
// "bunzora-cli: FILE: what", or "bunzora-cli: what" when no file is meant.
// A command ends by throwing Failure; main prints it and exits with its code.
#pragma once

#include "cli/exitcodes.h"
#include "core/document.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace cli {

inline constexpr std::string_view kProgram = "bunzora-cli";

// A list of problems found in the input, kept short: at most kShown lines,
// then one line with the count of the rest, so that no input, however bad,
// fills standard error or memory.
class Problems {
public:
    static constexpr std::size_t kShown = 20;

    void add(std::string line)
    {
        if (lines_.size() < kShown)
            lines_.push_back(std::move(line));
        ++count_;
    }
    std::size_t count() const { return count_; }
    bool empty() const { return count_ == 0; }
    // The lines to print: the first kShown problems, and the count of the rest.
    std::vector<std::string> lines() const;

private:
    std::vector<std::string> lines_;
    std::size_t count_ = 0;
};

// Ends a command: the exit code and the lines for standard error, each
// without the program's name (printError adds it).
struct Failure {
    Exit exit;
    std::vector<std::string> lines;

    Failure(Exit exit, std::string line) : exit(exit), lines{std::move(line)} { }
    Failure(Exit exit, const Problems& problems) : exit(exit), lines(problems.lines()) { }
};

// "NAME: what", the shape of every message about a file or a value.
std::string about(std::string_view name, std::string_view what);

// ---- the words of the core's refusals and check's findings ------------------
// bunzora-cli's own table: the sentences of the windows' boxes for the same
// file, with the name moved to the front of the line (cli/README.md).

// A sentence ended as the windows' error box ends it: a '.' is added when the
// last byte sorts after '.'.
std::string sentence(std::string text);

// What follows "FILE: " for a refusal of the document core, e.g. "Cannot open
// file. It is a folder." or "List index out of bounds (3)".
std::string refusalText(const core::Failure& refusal);

// What follows "FILE: " when a save found backups that earlier saves of the
// file left behind (a save killed while it wrote in place): one warning,
// however many there are, naming the first few and counting the rest.
std::string leftoverBackupText(const std::vector<std::string>& backups);

// The exit code of a refusal.
Exit exitOf(core::Failure::Kind kind);

// One finding of check as its line: "NAME: what" or "NAME:LINE: what".
std::string findingText(std::string_view name, const core::Finding& finding);

// Prints "bunzora-cli: " + line and a line break on standard error.
void printError(std::string_view line) noexcept;
// Prints line and a line break on standard error.
void printLine(std::string_view line) noexcept;

}  // namespace cli
