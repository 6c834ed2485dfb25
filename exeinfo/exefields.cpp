/*
 * Turns what an executable says (exeinfo::Info) into readme field values. fieldValues picks each
 * field's text from a version string found by stringValue, or from a fallback: the fixed version,
 * the header, or a time. It tidies the text, passes it through sjis::fitLine, and drops any value
 * that fits to nothing. The helpers before it shape single texts: blanks, signs, versions, dates
 * and the environment phrase.
 */
#include "exeinfo/exefields.h"

#include "sjis/sjis.h"

#include <cstdio>
#include <ctime>

namespace exeinfo {
namespace {

bool isBlank(char16_t c)
{
    // 0x3000 is the ideographic space, so a version padded with full-width blanks is trimmed too.
    return c == u' ' || c == u'\t' || c == 0x3000;
}

std::u16string ascii(std::string_view s)
{
    // Widens byte by byte, which keeps the text only because the strings given here are ASCII:
    // digits, dots and slashes.
    return std::u16string(s.begin(), s.end());
}

// The typed rule writes "?" for ©, ® and ™, which copyright lines are full
// of; they are written as the letters a Shift-JIS text has always used.
std::u16string plainSigns(std::u16string_view text)
{
    std::u16string out;
    for (const char16_t c : text) {
        if (c == 0x00A9)
            out += u"(C)";
        else if (c == 0x00AE)
            out += u"(R)";
        else if (c == 0x2122)
            out += u"(TM)";
        else
            out += c;
    }
    return out;
}

}  // namespace

std::string_view sourceName(Source source)
{
    switch (source) {
    case Source::ProductName:
        return "ProductName";
    case Source::FileDescription:
        return "FileDescription";
    case Source::ProductVersion:
        return "ProductVersion";
    case Source::FixedProductVersion:
        return "fixed product version";
    case Source::FixedFileVersion:
        return "fixed file version";
    case Source::LegalCopyright:
        return "LegalCopyright";
    case Source::CompanyName:
        return "CompanyName";
    case Source::LinkTime:
        return "link time";
    case Source::FileTime:
        return "file time";
    case Source::Header:
        return "subsystem version and machine";
    }
    // Reached only for a value outside the enum.
    return "";
}

std::string versionText(const std::array<std::uint16_t, 4>& parts)
{
    std::size_t count = 4;
    while (count > 2 && parts[count - 1] == 0)
        --count;
    std::string text;
    for (std::size_t i = 0; i < count; ++i) {
        if (i > 0)
            text += '.';
        text += std::to_string(parts[i]);
    }
    return text;
}

std::u16string tidyVersion(std::u16string_view text)
{
    while (!text.empty() && isBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && isBlank(text.back()))
        text.remove_suffix(1);
    // "1, 0, 0, 1": digits and commas, each comma followed by blanks or not.
    bool commaForm = !text.empty() && text.find(u',') != text.npos;
    for (const char16_t c : text)
        if (!(c >= u'0' && c <= u'9') && c != u',' && c != u' ')
            commaForm = false;
    if (!commaForm)
        return std::u16string(text);
    std::u16string out;
    for (const char16_t c : text) {
        if (c == u',')
            out += u'.';
        else if (c != u' ')
            out += c;
    }
    return out;
}

bool stampIsTime(const Header& header, std::int64_t modified)
{
    const std::int64_t stamp = header.timeStamp;
    // timeStamp is unsigned 32-bit, so widening it keeps it positive. With modified 1700000000, a
    // stamp of 1700050000 is a time, but 1700090000 (more than 86400 later) is not.
    return !header.reproducible && stamp >= kEarliestStamp && stamp <= modified + 86400;
}

std::string localDate(std::int64_t time)
{
    const std::time_t t = static_cast<std::time_t>(time);
    std::tm local{};
#ifdef _WIN32
    // On failure the date is empty, which add drops, so field 5 then gets no value.
    if (localtime_s(&local, &t) != 0)
        return {};
#else
    if (!localtime_r(&t, &local))
        return {};
#endif
    // yyyy/mm/dd with '/' itself, as the date button writes it.
    char text[32];
    // tm counts years from 1900 and months from 0, hence the +1900 and +1.
    std::snprintf(text, sizeof text, "%04d/%02d/%02d", local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
    return text;
}

std::u16string_view machineText(std::uint16_t machine)
{
    switch (machine) {
    case kMachineI386:
        return u"32 ビット";
    case kMachineAmd64:
        return u"64 ビット";
    case kMachineArm64:
        return u"ARM64";
    case kMachineArmNt:
        return u"ARM";
    case kMachineIa64:
        return u"Itanium";
    default:
        return {};
    }
}

std::u16string environmentText(const Header& header)
{
    if (header.subsystem != kSubsystemGui && header.subsystem != kSubsystemConsole)
        return {};
    const WindowsVersion* row = nullptr;
    // The table ascends, so the last row not above the version wins: 6.2 gives Windows 8, 6.5
    // gives Windows 8.1, and 3.0 gives no row.
    for (const WindowsVersion& v : kWindowsVersions)
        if (header.subsystemMajor > v.major ||
            (header.subsystemMajor == v.major && header.subsystemMinor >= v.minor))
            row = &v;
    std::u16string text;
    if (!row) {
        text = u"Windows";
    } else {
        // 5.2 was the first version for x64 (Windows XP Professional x64).
        const bool xpX64 = row->major == 5 && row->minor == 2 && header.machine == kMachineAmd64;
        text = xpX64 ? std::u16string(u"Windows XP") : std::u16string(row->name);
        text += u" 以降";
    }
    if (const std::u16string_view machine = machineText(header.machine); !machine.empty()) {
        text += u"（";
        text += machine;
        text += u"）";
    }
    return text;
}

std::vector<Value> fieldValues(const Info& info, std::int64_t modified, std::size_t fieldBytes)
{
    std::vector<Value> values;
    // A text that fits to nothing is not pushed, so every Value holds a non-empty text.
    const auto add = [&](std::size_t field, std::u16string_view text, Source source) {
        std::u16string fitted = sjis::fitLine(text, fieldBytes);
        if (!fitted.empty())
            values.push_back({field, std::move(fitted), source});
    };
    // The first of two strings that gives a value once fitted.
    const auto either = [&](std::size_t field, std::u16string_view first, Source firstSource,
                            std::u16string_view second, Source secondSource) {
        for (const auto& [name, source] : {std::pair{first, firstSource}, std::pair{second, secondSource}}) {
            const std::optional<std::u16string> s = stringValue(info, name);
            if (!s)
                continue;
            const std::size_t before = values.size();
            add(field, field == 2 ? plainSigns(*s) : *s, source);
            if (values.size() > before)
                return;
        }
    };

    either(0, u"ProductName", Source::ProductName, u"FileDescription", Source::FileDescription);

    std::optional<std::u16string> version = stringValue(info, u"ProductVersion");
    if (version)
        version = tidyVersion(*version);
    if (version && !version->empty()) {
        add(1, *version, Source::ProductVersion);
    } else if (info.fixed) {
        const std::array<std::uint16_t, 4> none{};
        if (info.fixed->productVersion != none)
            add(1, ascii(versionText(info.fixed->productVersion)), Source::FixedProductVersion);
        else if (info.fixed->fileVersion != none)
            add(1, ascii(versionText(info.fixed->fileVersion)), Source::FixedFileVersion);
    }

    either(2, u"LegalCopyright", Source::LegalCopyright, u"CompanyName", Source::CompanyName);

    // Field 3 is never filled here: the fields given are 0, 1, 2, 4 and 5.
    add(4, environmentText(info.header), Source::Header);

    const bool linkTime = stampIsTime(info.header, modified);
    // The link stamp is used when stampIsTime accepts it; otherwise the file's own modification
    // time is used, and the source records which.
    add(5, ascii(localDate(linkTime ? std::int64_t(info.header.timeStamp) : modified)),
        linkTime ? Source::LinkTime : Source::FileTime);
    return values;
}

}  // namespace exeinfo
