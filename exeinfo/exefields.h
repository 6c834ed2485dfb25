// From what an executable says to the readme's field values: which field
// takes which of its strings, and the rules for the version, the date and the
// environment. Each value then goes through the rule a value typed into an
// empty field goes through (sjis::fitLine: the field's bytes, the codec's
// best fit), so a value filled from a file is one the author could have
// typed.
//
//   ソフト名    ProductName, else FileDescription
//   バージョン  ProductVersion, else the fixed product version (else the fixed
//              file version), without the trailing ".0" parts (versionText)
//   著作権者    LegalCopyright, else CompanyName
//   最終更新日  the link time stamp as yyyy/mm/dd local time, unless it is no
//              time (dateSource); then the file's own modification time
//   動作環境    the subsystem version and the machine (environmentText)
#pragma once

#include "exeinfo/exeinfo.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace exeinfo {

// Where a value came from; each front end words it.
enum class Source {
    ProductName,
    FileDescription,
    ProductVersion,       // the string
    FixedProductVersion,  // VS_FIXEDFILEINFO's product version
    FixedFileVersion,     // VS_FIXEDFILEINFO's file version
    LegalCopyright,
    CompanyName,
    LinkTime,  // the COFF header's time stamp
    FileTime,  // the file's modification time
    Header,    // the subsystem version and the machine
};
// The name a resource editor shows ("ProductName"), or a short English
// phrase for the others ("fixed product version", "link time", "file time",
// "subsystem version and machine").
std::string_view sourceName(Source source);

struct Value {
    std::size_t field;    // 0 to 8, the field table's order (readme::kFields)
    std::u16string text;  // fitted to the field rule; never empty
    Source source;
};

// The values an executable gives, in field order: at most five, each not
// empty and fitted to fieldBytes (core::kFieldMaxBytes, which the front ends
// pass). modified is the file's modification time (seconds since 1970 UTC).
std::vector<Value> fieldValues(const Info& info, std::int64_t modified, std::size_t fieldBytes);

// The fixed version as text: the four parts joined with ".", less trailing
// zero parts, but never fewer than two (1.10.0.0 -> "1.10", 2.0.0.0 -> "2.0",
// 1.2.3.0 -> "1.2.3", 1.0.0.5 -> "1.0.0.5"). The parts are numbers, so what
// the author wrote as "1.10" and "1.10.0.0" cannot be told apart; two parts
// is how versions are written in readmes, and a non-zero part is never lost.
std::string versionText(const std::array<std::uint16_t, 4>& parts);
// A version string as written, tidied: blanks around it dropped, and the
// comma form of old resource templates ("1, 0, 0, 1") written with dots.
std::u16string tidyVersion(std::u16string_view text);

// Whether the link time stamp is a time: not 0, not before 1990-01-01
// (no PE linker is older; a hash usually is), not more than a day after the
// file's own time (a hash often lies in the future; a day allows for a copy
// that kept a time from another zone), and no reproducible-build entry in
// the debug directory. When it is not, the date is the file's time.
bool stampIsTime(const Header& header, std::int64_t modified);
inline constexpr std::int64_t kEarliestStamp = 631152000;  // 1990-01-01 00:00:00 UTC

// yyyy/mm/dd of a time (seconds since 1970 UTC) in the local time zone.
std::string localDate(std::int64_t time);

// The operating environment from the subsystem version and the machine:
// "Windows 10 以降（64 ビット）". One row of kWindowsVersions for each
// subsystem version a Windows release brought; a version between two rows
// takes the lower, and one below the first is plain "Windows". The machine's
// words go in the brackets; a machine without words leaves them out. Empty
// for a subsystem that is not the Windows desktop's (GUI or console): a
// driver, an EFI program. UTF-16.
std::u16string environmentText(const Header& header);

struct WindowsVersion {
    std::uint16_t major;
    std::uint16_t minor;
    std::u16string_view name;
};
// Ordered by version. 5.2 is Windows XP for x64 (its first 64-bit release)
// and Windows Server 2003 for the others; 10.0 is Windows 10 and 11 alike.
inline constexpr WindowsVersion kWindowsVersions[] = {
    {3, 10, u"Windows NT 3.1"},   {3, 50, u"Windows NT 3.5"}, {3, 51, u"Windows NT 3.51"},
    {4, 0, u"Windows 95/NT 4.0"}, {4, 10, u"Windows 98"},     {4, 90, u"Windows Me"},
    {5, 0, u"Windows 2000"},      {5, 1, u"Windows XP"},      {5, 2, u"Windows Server 2003"},
    {6, 0, u"Windows Vista"},     {6, 1, u"Windows 7"},       {6, 2, u"Windows 8"},
    {6, 3, u"Windows 8.1"},       {10, 0, u"Windows 10"},
};
// The machine's words in the brackets: "32 ビット", "64 ビット", "ARM64",
// "ARM", "Itanium"; empty for any other.
std::u16string_view machineText(std::uint16_t machine);

}  // namespace exeinfo
