// Compose as the program runs it: the text of reference.cpp's compose(), made
// in one buffer of the exact size, with huge-page advice when it is large.

#include "base/large_buffer.h"
#include "readme/readme.h"

namespace readme {

std::string compose(const FieldValues& values, std::string_view explanation)
{
    std::size_t size = kSeparatorLine.size() + 2 + explanation.size();
    for (const std::string& value : values) {
        if (!value.empty())
            size += kLabelBytes + value.size() + 2;
    }
    std::string text;
    base::reserveLarge(text, size);
    for (std::size_t n = 0; n < kFieldCount; ++n) {
        if (values[n].empty())
            continue;
        text.append(kFields[n].label);
        text.append(values[n]);
        text.append("\r\n", 2);
    }
    text.append(kSeparatorLine);
    text.append("\r\n", 2);
    text.append(explanation);
    return text;
}

}  // namespace readme
