// The reader's rules written out the slow way, over a list of lines, each
// step in turn: the model that the fast reader is checked against (by the
// model test and by the read fuzz target).
#pragma once

#include "readme.h"
#include "texts.h"

#include <string>
#include <string_view>
#include <vector>

namespace readme_test {

using namespace readme;

// Reads a text with the same rules as read(), one simple step at a time: cut at the first NUL,
// split into lines, check the signature, then read the header by label or else by position.
inline ReadResult plainRead(std::string_view bytes)
{
    // Everything from the first NUL on is dropped before splitting, so a NUL at offset 0 leaves an
    // empty text and gives NoLine.
    if (const std::size_t nul = bytes.find('\0'); nul != std::string_view::npos)
        bytes = bytes.substr(0, nul);
    std::vector<std::string> lines;
    std::string line;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const char c = bytes[i];
        // A lone CR, a lone LF and a CR LF pair each end one line, so "\n\r" ends two lines and
        // the second of them is empty.
        if (c == '\r' || c == '\n') {
            lines.push_back(line);
            line.clear();
            if (c == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n')
                ++i;
        } else {
            line += c;
        }
    }
    // A last line with no break after it still counts, but an empty remainder adds no line.
    if (!line.empty())
        lines.push_back(line);
    // Trailing empty lines are dropped before the signature check, so any number of trailing
    // breaks of any kind reads the same.
    while (!lines.empty() && lines.back().empty())
        lines.pop_back();

    using Status = ReadResult::Status;
    ReadResult r;
    if (lines.empty())
        return r;  // NoLine
    if (lines.back() != kSig) {
        r.status = Status::NotSigned;
        return r;
    }

    // Rejoins the lines from index first with CR LF between them and no final break, whatever
    // breaks the text used.
    auto joinFrom = [&](std::size_t first) {
        std::string out;
        for (std::size_t i = first; i < lines.size(); ++i)
            out += (i == first ? "" : "\r\n") + lines[i];
        return out;
    };

    FieldValues byLabel{};
    int nextField = 0;
    // Label read: each line before the separator must start with the label of a field later than
    // the last one matched. Fields may be skipped but not repeated or reordered, and the first
    // line that fails sends the text to the positional read.
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (lines[i] == kSep) {
            r.status = Status::Ok;
            r.values = byLabel;
            r.explanation = joinFrom(i + 1);
            return r;
        }
        int n = nextField;
        while (n < kFieldCount && lines[i].compare(0, kLabelBytes, kFields[n].label) != 0)
            ++n;
        if (n == kFieldCount)
            break;
        byLabel[n] = lines[i].substr(kLabelBytes);
        nextField = n + 1;
    }

    const int count = static_cast<int>(lines.size());
    // The positional read needs nine field lines, a skipped tenth line and at least the signature
    // as the eleventh. With 5 lines the index is 5; with 9 or 10 lines it is 10.
    if (count < 11) {
        r.status = Status::TooShort;
        r.index = count <= 8 ? count : 10;
        return r;
    }
    r.status = Status::Ok;
    for (int n = 0; n < kFieldCount; ++n)
        r.values[n] = lines[n].size() > kLabelBytes ? lines[n].substr(kLabelBytes) : "";
    r.explanation = joinFrom(10);
    return r;
}

}  // namespace readme_test
