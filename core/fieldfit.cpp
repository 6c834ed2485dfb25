// The field rule for a value the program puts where the author would type it.
#include "document.h"

#include "sjis.h"

namespace core {
namespace {

// What the codec writes as a CR, an LF or a NUL byte, and the two separators
// a text box takes as line breaks: the end of a value.
bool endsValue(char16_t c)
{
    return c == u'\r' || c == u'\n' || c == 0 || c == 0x2028 || c == 0x2029 || c == sjis::kLoneCR ||
        c == sjis::kLoneLF || c == sjis::kEscapeBase;
}

}  // namespace

std::u16string fitFieldValue(std::u16string_view text, std::size_t maxBytes)
{
    std::u16string value;
    for (const char16_t c : text) {
        if (endsValue(c))
            break;
        value += sjis::isEscape(c) ? u'?' : c;
    }
    value = sjis::fit(value);
    // Whole characters, as long as they fit (a pair of surrogates the codec
    // has no code for is "?" by now).
    std::size_t bytes = 0;
    std::size_t keep = 0;
    while (keep < value.size()) {
        const std::size_t step =
            (value[keep] >= 0xD800 && value[keep] <= 0xDBFF && keep + 1 < value.size()) ? 2 : 1;
        const std::size_t b = sjis::encode(std::u16string_view(value).substr(keep, step)).size();
        if (bytes + b > maxBytes)
            break;
        bytes += b;
        keep += step;
    }
    value.resize(keep);
    return value;
}

}  // namespace core
