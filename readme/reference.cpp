// Compose and Read written to be read: each rule of the readme text format as
// one plain step over a list of lines. This is the statement of the format.
// The program runs compose() and read() from fast_compose.cpp and
// fast_read.cpp, which give the same answers for every input without building
// a list of lines; the model test and the fuzz targets hold them to this file.
//
// A readme text is, line by line:
//
//   label 1 + value 1          a header line for each field whose value is
//   ...                        not empty, in field order (format.cpp has the
//   label 9 + value 9          labels, 14 bytes each)
//   ---...--- (64 bytes)       the separator line
//   explanation ...            any lines, the last of which is
//   signature line             "※このReadmeはBunzoraで作成されています。"
//
// with CR LF after every line but the last, which ends as the explanation
// given to Compose ends.

#include "readme/readme.h"

#include <string>
#include <string_view>
#include <vector>

namespace readme::reference {

namespace {

using Lines = std::vector<std::string>;

// The lines of a file. A NUL byte ends the text: it and all after it are
// ignored. Then the lines by splitLines' rule (format.cpp).
Lines linesOf(std::string_view bytes)
{
    if (const std::size_t nul = bytes.find('\0'); nul != std::string_view::npos)
        bytes = bytes.substr(0, nul);
    Lines lines;
    for (const Line& line : splitLines(bytes))
        lines.emplace_back(line.text);
    return lines;
}

// Lines first .. last joined with CR LF, with no line break after the last.
std::string joinedFrom(const Lines& lines, std::size_t first)
{
    std::string text;
    for (std::size_t i = first; i < lines.size(); ++i) {
        if (i != first)
            text += "\r\n";
        text += lines[i];
    }
    return text;
}

bool startsWithLabel(const std::string& line, int n)
{
    return std::string_view(line).starts_with(kFields[n].label);
}

// A line less its 14-byte label, whatever those bytes hold (even half of a
// double-byte character); a line of 14 bytes or fewer gives an empty value.
std::string valueOf(const std::string& line)
{
    return line.size() > kLabelBytes ? line.substr(kLabelBytes) : std::string();
}

ReadResult refused(ReadResult::Status status, int index = -1)
{
    ReadResult result;
    result.status = status;
    result.index = index;
    return result;
}

ReadResult accepted(const FieldValues& values, std::string explanation)
{
    ReadResult result;
    result.status = ReadResult::Status::Ok;
    result.values = values;
    result.explanation = std::move(explanation);
    return result;
}

}  // namespace

std::string compose(const FieldValues& values, std::string_view explanation)
{
    std::string text;
    // A header line for each field whose value is not empty: the label, the
    // value right after it, and CR LF. An empty field gives no line at all.
    for (int n = 0; n < kFieldCount; ++n) {
        if (values[n].empty())
            continue;
        text += kFields[n].label;
        text += values[n];
        text += "\r\n";
    }
    // The separator line, then the explanation exactly as given (the create
    // command has already made it end with the signature line).
    text += kSeparatorLine;
    text += "\r\n";
    text += explanation;
    return text;
}

ReadResult read(std::string_view bytes)
{
    Lines lines = linesOf(bytes);

    // Empty lines at the end do not count.
    while (!lines.empty() && lines.back().empty())
        lines.pop_back();
    if (lines.empty())
        return refused(ReadResult::Status::NoLine);

    // A readme text ends with the signature line, exactly; nothing else is
    // looked at before this is settled.
    if (lines.back() != kSignatureLine)
        return refused(ReadResult::Status::NotSigned);

    // A header written by Compose is read by its labels: header lines whose
    // labels come in field order, each field at most once, then the separator
    // line. Fields without a line are empty, and the explanation is every
    // line after the separator line. So a readme written with some fields
    // empty reads back as it was written.
    FieldValues byLabel{};
    int nextField = 0;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (lines[i] == kSeparatorLine)
            return accepted(byLabel, joinedFrom(lines, i + 1));
        int n = nextField;
        while (n < kFieldCount && !startsWithLabel(lines[i], n))
            ++n;
        if (n == kFieldCount)
            break;  // not a header line: the text is read by position
        byLabel[n] = lines[i].substr(kLabelBytes);
        nextField = n + 1;
    }

    // Any other text is read by position: lines 1 to 9 less their first 14
    // bytes are the nine values, line 10 is skipped whatever it holds, and the
    // explanation is line 11 to the last. A text with fewer than eleven lines
    // is refused, with the index of the first line the reading needed and did
    // not find: the line of the first missing field, or else line 11 (index
    // 10), since skipping line 10 does not need it.
    const int count = static_cast<int>(lines.size());
    if (count < 11)
        return refused(ReadResult::Status::TooShort, count < kFieldCount ? count : 10);
    FieldValues byPosition{};
    for (int n = 0; n < kFieldCount; ++n)
        byPosition[n] = valueOf(lines[n]);
    return accepted(byPosition, joinedFrom(lines, 10));
}

}  // namespace readme::reference
