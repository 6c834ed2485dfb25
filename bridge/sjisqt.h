// The Shift-JIS codec (sjis/sjis.h) for Qt's strings. A QString's array is
// handed to the codec as it is, and decoded text is written straight into a
// new QString: no copy on either side.
#pragma once

#include "sjis/sjis.h"

#include <QString>
#include <QStringView>
#include <string>
#include <string_view>

namespace bridge::sjisqt {

// A QString's own UTF-16 array as the codec takes it.
inline std::u16string_view utf16(QStringView text)
{
    return {reinterpret_cast<const char16_t*>(text.utf16()), static_cast<std::size_t>(text.size())};
}

inline std::string encode(QStringView text)
{
    return sjis::encode(utf16(text));
}

inline std::string encodeText(QStringView text)
{
    return sjis::encodeText(utf16(text));
}

inline QString decode(std::string_view bytes)
{
    QString text(static_cast<qsizetype>(bytes.size()), Qt::Uninitialized);
    text.resize(static_cast<qsizetype>(sjis::decodeInto(bytes, reinterpret_cast<char16_t*>(text.data()))));
    return text;
}

inline QString decodeText(std::string_view bytes)
{
    QString text(static_cast<qsizetype>(bytes.size()), Qt::Uninitialized);
    text.resize(
        static_cast<qsizetype>(sjis::decodeTextInto(bytes, reinterpret_cast<char16_t*>(text.data()))));
    return text;
}

inline bool fitsUnchanged(QStringView text)
{
    return sjis::fitsUnchanged(utf16(text));
}

inline QString fit(QStringView text)
{
    if (sjis::fitsUnchanged(utf16(text)))
        return text.toString();
    QString fitted(text.size(), Qt::Uninitialized);
    fitted.resize(
        static_cast<qsizetype>(sjis::fitInto(utf16(text), reinterpret_cast<char16_t*>(fitted.data()))));
    return fitted;
}

}  // namespace bridge::sjisqt
