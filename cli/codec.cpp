/*
 * char16_t text is adapted to sjis's QString interface. view wraps the characters without copying,
 * and of copies a QString's UTF-16 units into a new u16string.
 */
#include "codec.h"

#include "sjis.h"

namespace cli::codec {
namespace {
QStringView view(std::u16string_view t)
{
    return QStringView(t.data(), qsizetype(t.size()));
}
std::u16string of(const QString& s)
{
    return std::u16string(reinterpret_cast<const char16_t*>(s.utf16()), std::size_t(s.size()));
}
}  // namespace

std::u16string decode(std::string_view bytes)
{
    return of(sjis::decode(bytes));
}
std::string encode(std::u16string_view text)
{
    return sjis::encode(view(text));
}
std::u16string decodeText(std::string_view bytes)
{
    return of(sjis::decodeText(bytes));
}
std::string encodeText(std::u16string_view text)
{
    return sjis::encodeText(view(text));
}
bool fitsUnchanged(std::u16string_view text)
{
    return sjis::fitsUnchanged(view(text));
}
}  // namespace cli::codec
