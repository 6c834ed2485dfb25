// The rules from what an executable says to the field values: the table of
// Windows versions row by row, the version text, the date's source, and the
// field rule a value goes through.
#include "exeinfo/exefields.h"
#include "sjis/sjis.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Checks the rules that turn what an executable's header and version tables say into field text.
// environmentText maps machine, subsystem and subsystem version to a Windows label through
// kWindowsVersions. versionText and tidyVersion shape version numbers and strings. stampIsTime and
// localDate decide and format the date. fieldValues picks each field's value with its source. Each
// test fills an exeinfo::Header or exeinfo::Info by hand with only the members the rule needs and
// compares the result, and the Environment suite runs one parameter row per case.
struct EnvironmentRow {
    const char* name;
    std::uint16_t machine;
    std::uint16_t subsystem;
    std::uint16_t major, minor;
    std::u16string_view expected;
};

// Prints only the row's name, so a failing parameter is reported by name rather than as raw bytes.
std::ostream& operator<<(std::ostream& out, const EnvironmentRow& row)
{
    return out << row.name;
}

class Environment : public ::testing::TestWithParam<EnvironmentRow> { };

TEST_P(Environment, Text)
{
    const EnvironmentRow& row = GetParam();
    // The rest of the Header keeps its defaults, so each row varies only machine, subsystem and
    // subsystem version.
    exeinfo::Header h;
    h.machine = row.machine;
    h.subsystem = row.subsystem;
    h.subsystemMajor = row.major;
    h.subsystemMinor = row.minor;
    EXPECT_EQ(exeinfo::environmentText(h), row.expected);
    // Every text fits a field as it is.
    EXPECT_EQ(sjis::fitLine(row.expected, 46), row.expected);
}

// Short names keep each row of the table below on one line.
constexpr std::uint16_t kI386 = exeinfo::kMachineI386, kX64 = exeinfo::kMachineAmd64;
constexpr std::uint16_t kGui = exeinfo::kSubsystemGui, kCui = exeinfo::kSubsystemConsole;

// One row for each row of kWindowsVersions, then the places between and
// around them and the machines.
INSTANTIATE_TEST_SUITE_P(
    Rows, Environment,
    ::testing::Values(
        EnvironmentRow{"nt31", kI386, kGui, 3, 10, u"Windows NT 3.1 以降（32 ビット）"},
        EnvironmentRow{"nt35", kI386, kGui, 3, 50, u"Windows NT 3.5 以降（32 ビット）"},
        EnvironmentRow{"nt351", kI386, kGui, 3, 51, u"Windows NT 3.51 以降（32 ビット）"},
        EnvironmentRow{"win95", kI386, kGui, 4, 0, u"Windows 95/NT 4.0 以降（32 ビット）"},
        EnvironmentRow{"win98", kI386, kGui, 4, 10, u"Windows 98 以降（32 ビット）"},
        EnvironmentRow{"winme", kI386, kGui, 4, 90, u"Windows Me 以降（32 ビット）"},
        EnvironmentRow{"win2000", kI386, kGui, 5, 0, u"Windows 2000 以降（32 ビット）"},
        EnvironmentRow{"xp", kI386, kGui, 5, 1, u"Windows XP 以降（32 ビット）"},
        EnvironmentRow{"server2003", kI386, kGui, 5, 2, u"Windows Server 2003 以降（32 ビット）"},
        EnvironmentRow{"vista", kI386, kGui, 6, 0, u"Windows Vista 以降（32 ビット）"},
        EnvironmentRow{"win7", kI386, kGui, 6, 1, u"Windows 7 以降（32 ビット）"},
        EnvironmentRow{"win8", kI386, kGui, 6, 2, u"Windows 8 以降（32 ビット）"},
        EnvironmentRow{"win81", kI386, kGui, 6, 3, u"Windows 8.1 以降（32 ビット）"},
        EnvironmentRow{"win10", kI386, kGui, 10, 0, u"Windows 10 以降（32 ビット）"},
        EnvironmentRow{"xp_x64", kX64, kGui, 5, 2, u"Windows XP 以降（64 ビット）"},
        EnvironmentRow{"vista_x64_console", kX64, kCui, 6, 0, u"Windows Vista 以降（64 ビット）"},
        EnvironmentRow{"win10_x64", kX64, kGui, 10, 0, u"Windows 10 以降（64 ビット）"},
        EnvironmentRow{"between_takes_lower", kI386, kGui, 6, 4, u"Windows 8.1 以降（32 ビット）"},
        EnvironmentRow{"above_the_last", kX64, kGui, 11, 0, u"Windows 10 以降（64 ビット）"},
        EnvironmentRow{"below_the_first", kI386, kGui, 1, 0, u"Windows（32 ビット）"},
        EnvironmentRow{"arm64", exeinfo::kMachineArm64, kGui, 10, 0, u"Windows 10 以降（ARM64）"},
        EnvironmentRow{"arm", exeinfo::kMachineArmNt, kGui, 6, 2, u"Windows 8 以降（ARM）"},
        EnvironmentRow{"itanium", exeinfo::kMachineIa64, kGui, 5, 2, u"Windows Server 2003 以降（Itanium）"},
        EnvironmentRow{"unknown_machine", 0x1234, kGui, 6, 0, u"Windows Vista 以降"},
        EnvironmentRow{"native_driver", kX64, 1, 10, 0, u""},
        EnvironmentRow{"efi_program", kX64, 10, 1, 0, u""}),
    [](const ::testing::TestParamInfo<EnvironmentRow>& info) { return std::string(info.param.name); });

// Adding a row to kWindowsVersions changes this count and fails the test until a matching row is
// added to the Values list above.
TEST(Environment, EveryTableRowIsTested)
{
    // The rows above name each row of the table once (nt31 .. win10).
    EXPECT_EQ(std::size(exeinfo::kWindowsVersions), 14u);
}

TEST(Version, TrailingZeroPartsDropped)
{
    EXPECT_EQ(exeinfo::versionText({1, 10, 0, 0}), "1.10");
    EXPECT_EQ(exeinfo::versionText({2, 0, 0, 0}), "2.0");
    EXPECT_EQ(exeinfo::versionText({0, 0, 0, 0}), "0.0");
    EXPECT_EQ(exeinfo::versionText({1, 2, 3, 0}), "1.2.3");
    EXPECT_EQ(exeinfo::versionText({1, 0, 0, 5}), "1.0.0.5");
    EXPECT_EQ(exeinfo::versionText({1, 0, 3, 0}), "1.0.3");
    EXPECT_EQ(exeinfo::versionText({65535, 65535, 65535, 65535}), "65535.65535.65535.65535");
}

// Only a list of numbers split by commas, with or without spaces, becomes dotted. Text with words
// keeps its commas and is only trimmed, and a blank string becomes empty.
TEST(Version, StringsTidied)
{
    EXPECT_EQ(exeinfo::tidyVersion(u"1, 0, 0, 1"), u"1.0.0.1");
    EXPECT_EQ(exeinfo::tidyVersion(u"1,2"), u"1.2");
    EXPECT_EQ(exeinfo::tidyVersion(u"  1.2.3  "), u"1.2.3");
    EXPECT_EQ(exeinfo::tidyVersion(u"1.2.3 beta, build 4"), u"1.2.3 beta, build 4");
    EXPECT_EQ(exeinfo::tidyVersion(u"Ver 2"), u"Ver 2");
    EXPECT_EQ(exeinfo::tidyVersion(u"   "), u"");
}

TEST(Version, StringBeforeFixedBeforeFile)
{
    exeinfo::Info info;
    info.version = exeinfo::Info::Version::Read;
    info.fixed = exeinfo::FixedInfo{};
    info.fixed->fileVersion = {4, 5, 0, 0};
    // Returns the field-1 value's text and source name, or "(none)" when fieldValues gives no
    // field 1 at all.
    auto versionOf = [&] {
        for (const exeinfo::Value& v : exeinfo::fieldValues(info, 0, 46))
            if (v.field == 1)
                return std::string(v.text.begin(), v.text.end()) + " " +
                    std::string(exeinfo::sourceName(v.source));
        return std::string("(none)");
    };
    // With only fileVersion set, it is used and printed as "4.5" because the zero parts are
    // dropped.
    EXPECT_EQ(versionOf(), "4.5 fixed file version");
    info.fixed->productVersion = {1, 2, 0, 0};
    EXPECT_EQ(versionOf(), "1.2 fixed product version");
    info.tables.push_back({u"041104B0", {{u"ProductVersion", u"  "}}});
    EXPECT_EQ(versionOf(), "1.2 fixed product version");  // a blank string is no version
    // A nonblank ProductVersion string wins over the fixed info, even though the first table's
    // string was blank and skipped.
    info.tables.push_back({u"040904B0", {{u"ProductVersion", u"1.2.0-rc1"}}});
    EXPECT_EQ(versionOf(), "1.2.0-rc1 ProductVersion");
    // With neither fixed info nor tables there is no version value at all, not an empty one.
    info.fixed.reset();
    info.tables.clear();
    EXPECT_EQ(versionOf(), "(none)");
}

// Each edge of the window is tried from both sides. kEarliestStamp - 1 is refused while
// kEarliestStamp passes, and file + 86400 passes while file + 86401 is refused. Zero, or a header
// marked reproducible, is refused even inside the window.
TEST(Date, StampOrFileTime)
{
    exeinfo::Header h;
    const std::int64_t file = 1700000000;  // 2023-11-14 22:13:20 UTC
    h.timeStamp = 1690000000;              // 2023-07-22
    EXPECT_TRUE(exeinfo::stampIsTime(h, file));
    h.timeStamp = 0;
    EXPECT_FALSE(exeinfo::stampIsTime(h, file));
    h.timeStamp = exeinfo::kEarliestStamp - 1;  // 1989: before any PE linker, a hash
    EXPECT_FALSE(exeinfo::stampIsTime(h, file));
    h.timeStamp = exeinfo::kEarliestStamp;
    EXPECT_TRUE(exeinfo::stampIsTime(h, file));
    h.timeStamp = std::uint32_t(file + 86400);  // a day after the file: a copy from another zone
    EXPECT_TRUE(exeinfo::stampIsTime(h, file));
    h.timeStamp = std::uint32_t(file + 86401);  // later than that: the future, a hash
    EXPECT_FALSE(exeinfo::stampIsTime(h, file));
    h.timeStamp = 1690000000;
    h.reproducible = true;  // the debug directory says the stamp is a hash
    EXPECT_FALSE(exeinfo::stampIsTime(h, file));
}

TEST(Date, LocalTime)
{
    // TZ=JST-9 (exeinfo_test.cpp): 2023-11-14 22:13:20 UTC is the 15th in Japan.
    EXPECT_EQ(exeinfo::localDate(1700000000), "2023/11/15");
    // The earliest accepted stamp must also format in local time.
    EXPECT_EQ(exeinfo::localDate(exeinfo::kEarliestStamp), "1990/01/01");
}

TEST(Date, FieldSource)
{
    exeinfo::Info info;
    info.header.subsystem = exeinfo::kSubsystemGui;
    info.header.timeStamp = 1690000000;
    // The second argument is the file's time, which the date falls back to.
    std::vector<exeinfo::Value> v = exeinfo::fieldValues(info, 1700000000, 46);
    // Checking the size first keeps v[1] from reading past the end.
    ASSERT_EQ(v.size(), 2u);
    EXPECT_EQ(v[1].field, 5u);
    EXPECT_EQ(v[1].text, u"2023/07/22");
    EXPECT_EQ(v[1].source, exeinfo::Source::LinkTime);
    // A zero stamp is refused by stampIsTime, so the file time passed in is formatted instead and
    // the source changes to FileTime.
    info.header.timeStamp = 0;
    v = exeinfo::fieldValues(info, 1700000000, 46);
    EXPECT_EQ(v[1].text, u"2023/11/15");
    EXPECT_EQ(v[1].source, exeinfo::Source::FileTime);
}

TEST(Copyright, SignsAsLetters)
{
    exeinfo::Info info;
    // ©, ® and ™ in the string are each replaced by a letter form.
    info.tables.push_back({u"041104B0", {{u"LegalCopyright", u"Copyright © 2024 Foo® Bar™"}}});
    const std::vector<exeinfo::Value> v = exeinfo::fieldValues(info, 0, 46);
    ASSERT_FALSE(v.empty());
    EXPECT_EQ(v[0].field, 2u);
    EXPECT_EQ(v[0].text, u"Copyright (C) 2024 Foo(R) Bar(TM)");
}

TEST(Copyright, EmptyAfterFittingTakesTheNext)
{
    // A LegalCopyright that is only a line break gives nothing: CompanyName.
    exeinfo::Info info;
    info.tables.push_back({u"041104B0", {{u"LegalCopyright", u"\r\n(c)"}, {u"CompanyName", u"Foo"}}});
    const std::vector<exeinfo::Value> v = exeinfo::fieldValues(info, 0, 46);
    ASSERT_FALSE(v.empty());
    EXPECT_EQ(v[0].text, u"Foo");
    // The source shows the value came from CompanyName in the same table, not from LegalCopyright.
    EXPECT_EQ(v[0].source, exeinfo::Source::CompanyName);
}

}  // namespace
