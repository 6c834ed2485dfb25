// check: what keeps a file from being a readme in the shape Compose writes.
#include "core/document.h"

#include <algorithm>

namespace core {

std::vector<Finding> check(std::string_view bytes)
{
    std::vector<Finding> findings;
    // Records a finding at a zero-based line index as a one-based line number; the reference it
    // returns is good only until the next push.
    auto at = [&](Finding::Kind kind, std::size_t line) -> Finding& {
        findings.push_back({kind});
        findings.back().line = line + 1;
        return findings.back();
    };

    // A file the core refuses gives one finding; the shape checks below run whatever the outcome.
    try {
        documentOf(readme::read(bytes));
    } catch (const Failure& f) {
        Finding& refused = findings.emplace_back(Finding{Finding::Kind::Refused});
        refused.refusal = f.kind;
        refused.index = f.index;
    }

    std::string_view text = bytes;
    if (const std::size_t nul = text.find('\0'); nul != std::string_view::npos) {
        findings.push_back({Finding::Kind::Nul});
        // A one-based byte number: a NUL at offset 0 is byte 1. Nothing from the NUL on is checked
        // for shape.
        findings.back().count = nul + 1;
        text = text.substr(0, nul);
    }
    const std::vector<readme::Line> lines = readme::splitLines(text);

    // Line breaks: Compose writes CR LF only.
    std::size_t otherBreaks = 0;
    std::size_t firstOther = 0;
    // Counts each break other than CR LF. The post-increment lets only the first one set
    // firstOther, and a last line with no break is not counted.
    for (std::size_t i = 0; i < lines.size(); ++i)
        if (!lines[i].lineBreak.empty() && lines[i].lineBreak != "\r\n" && otherBreaks++ == 0)
            firstOther = i;
    if (otherBreaks > 0)
        at(Finding::Kind::LoneBreaks, firstOther).count = otherBreaks;

    // The header lines, then the separator line.
    std::size_t separator = lines.size();
    // The separator may sit at any index up to kFieldCount, after at most that many header lines;
    // an empty input gets no NoSeparator.
    for (std::size_t i = 0; i < lines.size() && i <= readme::kFieldCount; ++i)
        if (lines[i].text == readme::kSeparatorLine) {
            separator = i;
            break;
        }
    if (separator == lines.size()) {
        if (!lines.empty())
            findings.push_back({Finding::Kind::NoSeparator});
    } else {
        int lastField = 0;
        for (std::size_t i = 0; i < separator; ++i) {
            int field = 0;
            // Every label is tried, so the last field in kFields whose label starts the line wins.
            for (const readme::Field& f : readme::kFields)
                if (lines[i].text.starts_with(f.label))
                    field = f.number;
            if (field == 0) {
                at(Finding::Kind::NotHeader, i);
                continue;
            }
            // A repeated field is out of order too. other is the highest field seen so far: fields
            // 1, 3, 2 report 2 after 3.
            if (field <= lastField) {
                Finding& f = at(Finding::Kind::OutOfOrder, i);
                f.field = field;
                f.other = lastField;
            }
            // A line exactly kLabelBytes long holds a label and nothing after it.
            if (lines[i].text.size() == readme::kLabelBytes)
                at(Finding::Kind::NoValue, i).field = field;
            lastField = std::max(lastField, field);
        }
    }

    // The signature line last, with at most one line break after it.
    std::size_t last = lines.size();
    // Empty lines at the end are skipped. When the last other line is the signature, the finding
    // points at the first empty line and counts them all.
    while (last > 0 && lines[last - 1].text.empty())
        --last;
    if (last > 0 && lines[last - 1].text == readme::kSignatureLine && last < lines.size())
        at(Finding::Kind::EmptyAfterSignature, last).count = lines.size() - last;
    return findings;
}

}  // namespace core
