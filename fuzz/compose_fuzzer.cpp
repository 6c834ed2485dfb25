// Compose then Read: a readme text composed from nine values (without CR, LF
// or NUL, empty ones included) and an explanation after the signature step
// reads back as the same values and the same explanation, its line breaks
// written as CR LF and without the line break at its end. Compose and Read
// agree with their reference versions on the way.
//
// The input is split at the byte 0x1E: the first nine parts are the values,
// the rest (0x1E bytes included) the explanation. Bytes that a value cannot
// hold are dropped, and so is a NUL in the explanation (it would end the
// text), so that every input makes a case.
#include "fuzz/check.h"
#include "readme/readme.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace {

std::string without(std::string_view s, std::string_view drop)
{
    std::string out;
    for (char c : s)
        if (drop.find(c) == std::string_view::npos)
            out += c;
    return out;
}

// The lines of s by the file rule, trailing empty lines dropped, joined with
// CR LF: what the reader makes of an explanation.
std::string asRead(std::string_view s)
{
    std::vector<std::string> lines;
    std::string line;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '\r' || s[i] == '\n') {
            lines.push_back(line);
            line.clear();
            if (s[i] == '\r' && i + 1 < s.size() && s[i + 1] == '\n')
                ++i;
        } else {
            line += s[i];
        }
    }
    if (!line.empty())
        lines.push_back(line);
    while (!lines.empty() && lines.back().empty())
        lines.pop_back();
    std::string out;
    for (std::size_t i = 0; i < lines.size(); ++i)
        out += (i ? "\r\n" : "") + lines[i];
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view in(reinterpret_cast<const char*>(data), size);
    readme::FieldValues values;
    std::string_view rest = in;
    for (std::size_t n = 0; n < values.size(); ++n) {
        const std::size_t at = rest.find('\x1e');
        values[n] = without(rest.substr(0, at), std::string_view("\r\n\0", 3));
        rest = at == std::string_view::npos ? std::string_view() : rest.substr(at + 1);
    }
    const std::string explanation = without(rest, std::string_view("\0", 1));

    std::string signedExplanation = explanation;
    signedExplanation += readme::signatureAppendix(explanation);
    // The signature step does nothing the second time.
    FUZZ_CHECK(readme::signatureAppendix(signedExplanation).empty(), fuzzcheck::hex(explanation));

    const std::string text = readme::compose(values, signedExplanation);
    std::string what = "text " + fuzzcheck::hex(text, 400);
    FUZZ_CHECK(text == readme::reference::compose(values, signedExplanation), what);
    const readme::ReadResult r = readme::read(text);
    const readme::ReadResult byReference = readme::reference::read(text);
    FUZZ_CHECK(r.status == byReference.status && r.index == byReference.index &&
                   r.values == byReference.values && r.explanation == byReference.explanation,
               what);
    FUZZ_CHECK(r.status == readme::ReadResult::Status::Ok,
               what + "\nstatus " + std::to_string(int(r.status)));
    for (std::size_t n = 0; n < values.size(); ++n)
        FUZZ_CHECK(r.values[n] == values[n],
                   what + "\nfield " + std::to_string(n + 1) + ": " + fuzzcheck::hex(r.values[n]));
    const std::string expected = asRead(signedExplanation);
    FUZZ_CHECK(r.explanation == expected, what + "\nexplanation " + fuzzcheck::hex(r.explanation));
    if (fuzzcheck::onlyCrLfBreaks(signedExplanation)) {
        // Less one final CR LF, and otherwise exactly as given.
        std::string_view e = signedExplanation;
        if (e.ends_with("\r\n"))
            e.remove_suffix(2);
        FUZZ_CHECK(r.explanation == e, what + "\nexplanation " + fuzzcheck::hex(r.explanation));
        // Composing what was read gives the text again, less its final CR LF.
        std::string_view t = text;
        if (t.ends_with("\r\n"))
            t.remove_suffix(2);
        FUZZ_CHECK(readme::compose(r.values, r.explanation) == t, what);
    }
    return 0;
}
