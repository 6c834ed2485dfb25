// fitLine: the rule of a one-line field for a whole text put into it.
#include "sjis/sjis.h"

namespace sjis {
namespace {

// What the codec writes as a CR, an LF or a NUL byte, and the two separators
// a text box takes as line breaks: the end of a one-line value.
bool endsLine(char16_t c)
{
    return c == u'\r' || c == u'\n' || c == 0 || c == 0x2028 || c == 0x2029 || c == kLoneCR || c == kLoneLF ||
        c == kEscapeBase;
}

}  // namespace

std::u16string fitLine(std::u16string_view text, std::size_t maxBytes)
{
    std::u16string line;
    for (const char16_t c : text) {
        if (endsLine(c))
            break;
        line += isEscape(c) ? u'?' : c;
    }
    line = fit(line);
    // Whole characters, as long as they fit (a surrogate pair the codec has
    // no code for is "?" by now).
    std::size_t bytes = 0;
    std::size_t keep = 0;
    while (keep < line.size()) {
        const std::size_t step =
            (line[keep] >= 0xD800 && line[keep] <= 0xDBFF && keep + 1 < line.size()) ? 2 : 1;
        const std::size_t b = encode(std::u16string_view(line).substr(keep, step)).size();
        if (bytes + b > maxBytes)
            break;
        bytes += b;
        keep += step;
    }
    line.resize(keep);
    return line;
}

}  // namespace sjis
