#include "messages.h"

#include "os.h"

namespace cli {

std::vector<std::string> Problems::lines() const
{
    std::vector<std::string> out = lines_;
    if (count_ > lines_.size())
        out.push_back("and " + std::to_string(count_ - lines_.size()) + " more problem(s) not listed");
    return out;
}

std::string about(std::string_view name, std::string_view what)
{
    std::string s(name);
    s += ": ";
    s += what;
    return s;
}

void printLine(std::string_view line) noexcept
{
    try {
        std::string s(line);
        s += '\n';
        os::writeStandardError(s);
    } catch (...) {
        // Nothing more can be said when standard error cannot take it.
    }
}

void printError(std::string_view line) noexcept
{
    try {
        printLine(std::string(kProgram) + ": " + std::string(line));
    } catch (...) {
        // No memory for the line: nothing more can be said.
    }
}

}  // namespace cli
