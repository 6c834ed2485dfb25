// check: what keeps a file from being a readme in the shape Compose writes.
#include "document.h"

#include <algorithm>

namespace core {

std::vector<std::string> check(std::string_view name, std::string_view bytes)
{
    std::vector<std::string> findings;
    const std::string prefix(name);
    auto at = [&](std::size_t line, const std::string& what) {
        findings.push_back(prefix + ":" + std::to_string(line + 1) + ": " + what);
    };
    auto key = [](int field) { return std::string(kFieldKeys[static_cast<std::size_t>(field - 1)]); };

    try {
        documentOf(readme::read(bytes), name);
    } catch (const Failure& f) {
        // One line each: the not-signed finding is the name and a sentence.
        findings.push_back(prefix + ": " +
                           (f.kind == Failure::Kind::NotSigned ? std::string("はBunzoraで作成されたものではありません。")
                                                               : errorBoxText(f.what())));
    }

    std::string_view text = bytes;
    if (const std::size_t nul = text.find('\0'); nul != std::string_view::npos) {
        findings.push_back(prefix + ": byte " + std::to_string(nul + 1) +
                           " is NUL: the open command ignores it and everything after it");
        text = text.substr(0, nul);
    }
    const std::vector<readme::Line> lines = readme::splitLines(text);

    // Line breaks: Compose writes CR LF only.
    std::size_t otherBreaks = 0;
    std::size_t firstOther = 0;
    for (std::size_t i = 0; i < lines.size(); ++i)
        if (!lines[i].lineBreak.empty() && lines[i].lineBreak != "\r\n" && otherBreaks++ == 0)
            firstOther = i;
    if (otherBreaks > 0)
        at(firstOther, std::to_string(otherBreaks) + " line(s) end with a lone CR or LF, not CR LF");

    // The header lines, then the separator line.
    std::size_t separator = lines.size();
    for (std::size_t i = 0; i < lines.size() && i <= readme::kFieldCount; ++i)
        if (lines[i].text == readme::kSeparatorLine) {
            separator = i;
            break;
        }
    if (separator == lines.size()) {
        if (!lines.empty())
            findings.push_back(prefix + ": no separator line (64 \"-\") after at most nine header lines");
    } else {
        int lastField = 0;
        for (std::size_t i = 0; i < separator; ++i) {
            int field = 0;
            for (const readme::Field& f : readme::kFields)
                if (lines[i].text.starts_with(f.label))
                    field = f.number;
            if (field == 0) {
                at(i, "not a header line: it does not start with a field's label");
                continue;
            }
            if (field <= lastField)
                at(i, "the header line of " + key(field) + " comes after that of " + key(lastField) +
                          ": not in field order");
            if (lines[i].text.size() == readme::kLabelBytes)
                at(i, "the header line of " + key(field) +
                          " has no value: Compose writes no line for an empty value");
            lastField = std::max(lastField, field);
        }
    }

    // The signature line last, with at most one line break after it.
    std::size_t last = lines.size();
    while (last > 0 && lines[last - 1].text.empty())
        --last;
    if (last > 0 && lines[last - 1].text == readme::kSignatureLine && last < lines.size())
        at(last, std::to_string(lines.size() - last) +
                     " empty line(s) after the signature line, which Compose writes last");
    return findings;
}

}  // namespace core
