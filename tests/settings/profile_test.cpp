// The profile file, over real files in a temporary folder.
#include "settings/profile.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using settings::profile::readString;
using settings::profile::WriteError;
using settings::profile::writeString;

namespace {

// Shift-JIS characters whose trail byte is '[', ']' or '\'.
const std::string kZe = "\x83\x5B";       // katakana ze, trail '['
const std::string kZo = "\x83\x5D";       // katakana zo, trail ']'
const std::string kSo = "\x83\x5C";       // katakana so, trail '\'
const std::string kHyo = "\x95\x5C";      // "hyou" (table), trail '\'
const std::string kSmallA = "\x83\x41";   // katakana a, trail 'A'
const std::string kSmallYa = "\x83\x61";  // katakana small ya, trail 'a'

std::string readFile(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void writeFile(const fs::path& p, const std::string& bytes)
{
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string printable(const std::string& s)
{
    std::string out;
    for (unsigned char c : s) {
        if (c == '\r')
            out += "\\r";
        else if (c == '\n')
            out += "\\n";
        else if (c == '\t')
            out += "\\t";
        else if (c < 0x20 || c >= 0x7F) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\x%02X", c);
            out += buf;
        } else
            out += static_cast<char>(c);
    }
    return out;
}

class ProfileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string tmpl = (fs::temp_directory_path() / "profile_test.XXXXXX").string();
        ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
        dir = tmpl;
        ini = (dir / "maker.ini").string();
    }
    void TearDown() override
    {
        std::error_code ec;
        fs::permissions(dir, fs::perms::owner_all, fs::perm_options::add, ec);
        fs::remove_all(dir, ec);
    }
    // Names in the folder, to prove no temporary file is left behind.
    std::vector<std::string> listing() const
    {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(dir))
            names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
    std::string read(std::string_view section, std::string_view key, std::string_view def = "")
    {
        return readString(ini, section, key, def);
    }

    fs::path dir;
    std::string ini;
};

// ---------------------------------------------------------------- first store

TEST_F(ProfileTest, FirstStoreIntoMissingOrEmptyFileWritesTheFourLines)
{
    const std::string expected =
        "[syoki]\r\ncyosaku=\x8E\x52\x93\x63 \x91\xBE\x98\x59\r\nkaitou=\r\nkaihatu=g++ 12\r\n";
    for (bool startEmpty : {false, true}) {
        SCOPED_TRACE(startEmpty ? "empty file" : "missing file");
        fs::remove(ini);
        if (startEmpty)
            writeFile(ini, "");
        EXPECT_EQ(read("syoki", "cyosaku", "def"), "def");
        writeString(ini, "syoki", "cyosaku", "\x8E\x52\x93\x63 \x91\xBE\x98\x59");
        writeString(ini, "syoki", "kaitou", "");
        writeString(ini, "syoki", "kaihatu", "g++ 12");
        EXPECT_EQ(printable(readFile(ini)), printable(expected));
        EXPECT_EQ(read("syoki", "cyosaku"), "\x8E\x52\x93\x63 \x91\xBE\x98\x59");
        EXPECT_EQ(read("syoki", "kaitou", "def"), "");  // empty value, not the default
        EXPECT_EQ(read("syoki", "kaihatu"), "g++ 12");
    }
    EXPECT_EQ(listing(), std::vector<std::string>{"maker.ini"});
}

// ------------------------------------------------------- store keeps the rest

struct StoreCase {
    const char* name;
    std::string before;
    std::string section, key, value;
    std::string after;
};

// The test log names a case by its row, not by the struct's bytes.
void PrintTo(const StoreCase& c, std::ostream* out)
{
    *out << c.name;
}

class StoreTable : public ProfileTest, public ::testing::WithParamInterface<StoreCase> { };

TEST_P(StoreTable, ChangesOnlyTheKeyLine)
{
    const StoreCase& c = GetParam();
    writeFile(ini, c.before);
    writeString(ini, c.section, c.key, c.value);
    EXPECT_EQ(printable(readFile(ini)), printable(c.after));
    EXPECT_EQ(read(c.section, c.key), c.value);
}

const std::string kBusyFile = "; settings\r\n"
                              "top=1\r\n"
                              "\r\n"
                              "[Other]\r\n"
                              "cyosaku = other's\r\n"
                              "\r\n"
                              "[ SYOKI ]   ; main section\r\n"
                              "  Cyosaku\t =  old value  \r\n"
                              "; a comment between keys\r\n"
                              "kaitou='x'\r\n"
                              "\r\n"
                              "; about the next section\r\n"
                              "[last]\r\n"
                              "k=v";

INSTANTIATE_TEST_SUITE_P(
    Profile, StoreTable,
    ::testing::Values(
        StoreCase{
            "ReplaceInPlaceKeepsKeySpellingAndSpacing", kBusyFile, "syoki", "CYOSAKU", "new",
            "; settings\r\ntop=1\r\n\r\n[Other]\r\ncyosaku = other's\r\n\r\n[ SYOKI ]   ; main section\r\n"
            "  Cyosaku\t =  new\r\n; a comment between keys\r\nkaitou='x'\r\n\r\n"
            "; about the next section\r\n[last]\r\nk=v"},
        StoreCase{
            "NewKeyAfterLastKeyLineBeforeTrailingComments", kBusyFile, "syoki", "kaihatu", "env",
            "; settings\r\ntop=1\r\n\r\n[Other]\r\ncyosaku = other's\r\n\r\n[ SYOKI ]   ; main section\r\n"
            "  Cyosaku\t =  old value  \r\n; a comment between keys\r\nkaitou='x'\r\nkaihatu=env\r\n\r\n"
            "; about the next section\r\n[last]\r\nk=v"},
        StoreCase{"NewKeyAfterLastLineWithoutEnding", kBusyFile, "LAST", "n", "1", kBusyFile + "\r\nn=1\r\n"},
        StoreCase{"ReplaceOnLastLineWithoutEnding", kBusyFile, "last", "k", "w",
                  kBusyFile.substr(0, kBusyFile.size() - 1) + "w"},
        StoreCase{"NewSectionAppendedAfterLineBreak", kBusyFile, "syoki2", "a", "b",
                  kBusyFile + "\r\n[syoki2]\r\na=b\r\n"},
        StoreCase{"NewSectionAppendedToFileEndingWithLineBreak", "[a]\r\nx=1\r\n\r\n", "b", "y", "2",
                  "[a]\r\nx=1\r\n\r\n[b]\r\ny=2\r\n"},
        StoreCase{"NewKeyRightAfterHeaderOfEmptySection", "[a]\r\n\r\n[b]\r\n", "a", "k", "v",
                  "[a]\r\nk=v\r\n\r\n[b]\r\n"},
        StoreCase{"FirstOfDuplicateSectionsAndKeys", "[s]\r\nk=1\r\nk=2\r\n[S]\r\nk=3\r\n", "s", "k", "9",
                  "[s]\r\nk=9\r\nk=2\r\n[S]\r\nk=3\r\n"},
        StoreCase{"KeysBeforeAnyHeaderAreNotInTheSection", "k=top\r\n[s]\r\n", "s", "k", "v",
                  "k=top\r\n[s]\r\nk=v\r\n"},
        StoreCase{"LfOnlyFileKeepsLf", "[s]\na=1\n\n[t]\nb=2\n", "s", "c", "3",
                  "[s]\na=1\nc=3\n\n[t]\nb=2\n"},
        StoreCase{"CrOnlyFileKeepsCr", "[s]\ra=1\r\r[t]\rb=2\r", "t", "c", "3",
                  "[s]\ra=1\r\r[t]\rb=2\rc=3\r"},
        StoreCase{"CrOnlyFileNewSection", "[s]\ra=1", "u", "c", "3", "[s]\ra=1\r[u]\rc=3\r"},
        StoreCase{"QuotedValueReplaced", "[s]\r\nk = \"  old  \"\r\n", "s", "k", "plain",
                  "[s]\r\nk = plain\r\n"},
        StoreCase{"ShiftJisSectionNamesWithBracketTrailBytes",
                  "[" + kZo + kZe + "]\r\nk=1\r\n[" + kZo + "]\r\nk=2\r\n", kZo, "k", "v",
                  "[" + kZo + kZe + "]\r\nk=1\r\n[" + kZo + "]\r\nk=v\r\n"},
        StoreCase{"NewShiftJisSectionReadsBack", "", kZe + kZo, "k", kSo + kHyo + "]",
                  "[" + kZe + kZo + "]\r\nk=" + kSo + kHyo + "]\r\n"}),
    [](const auto& info) { return std::string(info.param.name); });

// ----------------------------------------------------------------- reading

struct ReadCase {
    const char* name;
    std::string file;
    std::string section, key;
    std::string expected;  // "<def>" when the default must come back
};

void PrintTo(const ReadCase& c, std::ostream* out)
{
    *out << c.name;
}

class ReadTable : public ProfileTest, public ::testing::WithParamInterface<ReadCase> { };

TEST_P(ReadTable, FindsTheValue)
{
    const ReadCase& c = GetParam();
    writeFile(ini, c.file);
    EXPECT_EQ(printable(read(c.section, c.key, "<def>")), printable(c.expected));
}

INSTANTIATE_TEST_SUITE_P(
    Profile, ReadTable,
    ::testing::Values(
        ReadCase{"NamesIgnoreAsciiCase", "[SyOkI]\r\nCyoSaku=x\r\n", "syoki", "CYOSAKU", "x"},
        ReadCase{"BlanksAroundNamesAndValueTrimmed", " \t[ \tsyoki\t ] \r\n \t cyosaku \t= \t a b \t\r\n",
                 "syoki", "cyosaku", "a b"},
        ReadCase{"DoubleQuotesStripped", "[s]\r\nk= \"  a \" \r\n", "s", "k", "  a "},
        ReadCase{"SingleQuotesStripped", "[s]\r\nk='\"a\"'\r\n", "s", "k", "\"a\""},
        ReadCase{"OnlyOnePairStripped", "[s]\r\nk=\"\"a\"\"\r\n", "s", "k", "\"a\""},
        ReadCase{"UnmatchedQuotesKept", "[s]\r\nk=\"a'\r\n", "s", "k", "\"a'"},
        ReadCase{"LoneQuoteKept", "[s]\r\nk=\"\r\n", "s", "k", "\""},
        ReadCase{"ValueKeepsEqualsAndSemicolon", "[s]\r\nk=a=b ; c\r\n", "s", "k", "a=b ; c"},
        ReadCase{"EmptyValueIsNotTheDefault", "[s]\r\nk=\r\n", "s", "k", ""},
        ReadCase{"CommentIsNotAKey", "[s]\r\n;k=1\r\n  ; k=2\r\n", "s", "k", "<def>"},
        ReadCase{"MissingSection", "[t]\r\nk=1\r\n", "s", "k", "<def>"},
        ReadCase{"SectionEndsAtNextHeader", "[s]\r\n[t]\r\nk=1\r\n", "s", "k", "<def>"},
        ReadCase{"FirstDuplicateKeyWins", "[s]\r\nk=1\r\nK=2\r\n", "s", "k", "1"},
        ReadCase{"KeyBeforeAnyHeaderIgnored", "k=1\r\n[s]\r\n", "s", "k", "<def>"},
        ReadCase{"UnclosedHeaderIsNotAHeader", "[s]\r\n[t\r\nk=1\r\n", "s", "k", "1"},
        ReadCase{"LfOnlyLines", "[a]\nx=1\n[s]\nk=2\n", "s", "k", "2"},
        ReadCase{"CrOnlyLines", "[a]\rx=1\r[s]\rk=2\r", "s", "k", "2"},
        ReadCase{"MixedLineEnds", "[a]\r\nx=1\r[s]\nk=2", "s", "k", "2"},
        ReadCase{"ShiftJisTrailBracketClosesNothing", "[" + kZo + "x]\r\nk=1\r\n", kZo + "x", "k", "1"},
        ReadCase{"ShiftJisTrailBracketAtNameEnd", "[ab" + kZo + "]\r\nk=1\r\n", "AB" + kZo, "k", "1"},
        ReadCase{"ShiftJisTrailOpenBracket", "[" + kZe + "]\r\nk=1\r\n", kZe, "k", "1"},
        ReadCase{"ShiftJisValueTrailBytes", "[s]\r\nk=" + kZe + kZo + kSo + kHyo + "\r\n", "s", "k",
                 kZe + kZo + kSo + kHyo},
        ReadCase{"ShiftJisTrailByteNotCaseFolded", "[" + kSmallYa + "]\r\nk=1\r\n", kSmallA, "k", "<def>"},
        ReadCase{"ShiftJisKeyNames", "[s]\r\n" + kSo + kHyo + "=1\r\n", "s", kSo + kHyo, "1"},
        ReadCase{"ValueEndsAtNul", "[s]\r\nk=ab" + std::string(1, '\0') + "cd\r\n", "s", "k", "ab"},
        ReadCase{"QuotedValueEndsAtNul", "[s]\r\nk=\"ab" + std::string(1, '\0') + "cd\"\r\n", "s", "k", "ab"},
        ReadCase{"ValueOfNulAloneIsEmpty", "[s]\r\nk=" + std::string(1, '\0') + "\r\n", "s", "k", ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ProfileTest, ReadCutsAtBufferSize)
{
    const std::string longValue(3000, 'x');
    writeString(ini, "s", "k", longValue);
    EXPECT_EQ(read("s", "k"), longValue.substr(0, 2047));
    EXPECT_EQ(readString(ini, "s", "k", "", 10), "xxxxxxxxx");
    EXPECT_EQ(readString(ini, "s", "missing", "default", 4), "def");
    EXPECT_EQ(readString(ini, "s", "k", "d", 0), "");
    // The cut never splits a double-byte character: one whose two bytes do
    // not both fit is left out, so the value read never ends in a lone lead
    // byte that the next store would write back.
    struct Cut {
        std::string value;
        std::size_t buffer;
        std::string expected;
    };
    const std::string kanji2046 = [] {
        std::string s;
        for (int i = 0; i < 1023; ++i)
            s += kHyo;
        return s;
    }();
    const Cut cuts[] = {
        {"a" + kHyo, 3, "a"},
        {"a" + kHyo, 4, "a" + kHyo},
        {"ab" + kHyo, 4, "ab"},  // the lead byte fits, but not its trail
        {std::string(2046, 'x') + kHyo, 2048, std::string(2046, 'x')},
        {"x" + kanji2046 + "yy", 2048, "x" + kanji2046},
        {kanji2046 + "yy", 2048, kanji2046 + "y"},
        {std::string(2000, 'x') + "\x95", 2048, std::string(2000, 'x') + "\x95"},  // a lone last byte
    };
    for (const Cut& c : cuts) {
        writeString(ini, "s", "k", c.value);
        EXPECT_EQ(readString(ini, "s", "k", "", c.buffer), c.expected) << c.value.size() << " bytes";
    }
    EXPECT_EQ(readString(ini, "s", "missing", "a" + kHyo, 3), "a");
}

TEST_F(ProfileTest, UnreadableFilesYieldTheDefault)
{
    EXPECT_EQ(read("s", "k", "d"), "d");  // missing
    fs::create_directory(ini);            // a folder in place of the file
    EXPECT_EQ(read("s", "k", "d"), "d");
    EXPECT_EQ(readString((dir / "no" / "such.ini").string(), "s", "k", "d"), "d");
    const std::string fifo = (dir / "pipe.ini").string();
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_EQ(readString(fifo, "s", "k", "d"), "d");  // must not block
}

// A settings file that is another user's link is not followed: the store
// is refused and the file it names is untouched.
TEST_F(ProfileTest, AnotherUsersLinkIsNotFollowed)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to act as another user";
    // A link in the settings file's place that another user made.
    const fs::path victim = dir / "victim";
    writeFile(victim.string(), "mine\n");
    const fs::path link = dir / "linked.ini";
    fs::create_symlink(victim, link);
    ASSERT_EQ(::lchown(link.c_str(), 65534, 65534), 0);
    EXPECT_THROW(writeString(link.string(), "s", "k", "v"), settings::profile::WriteError);
    EXPECT_EQ(readFile(victim.string()), "mine\n");
}

TEST_F(ProfileTest, RandomBinaryAndHugeFilesReadSafely)
{
    std::mt19937 rng(12345);
    for (int round = 0; round < 50; ++round) {
        std::string bytes(static_cast<std::size_t>(rng() % 5000), '\0');
        for (char& c : bytes)
            c = static_cast<char>(rng());
        writeFile(ini, bytes);
        (void)read("s", "k");
        (void)read("", "");
        writeString(ini, "s", "k", "v");
        EXPECT_EQ(read("s", "k"), "v");
    }

    // 10 MB: many lines, then one huge line, with the key at the very end.
    std::string big;
    big.reserve(10u << 20);
    big += "[a]\r\n";
    while (big.size() < (5u << 20))
        big += "key" + std::to_string(big.size()) + "=value " + kZo + "\r\n";
    big += "[b]\r\n" + std::string(5u << 20, kZe[0]) + "\r\n[s]\r\nk=end\r\n";
    writeFile(ini, big);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(read("s", "k"), "end");
    writeString(ini, "s", "k", "new end");
    EXPECT_EQ(read("s", "k"), "new end");
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    EXPECT_EQ(readFile(ini).size(), big.size() + 4);
}

// ------------------------------------------------------------ value round trip

TEST_F(ProfileTest, ValuesRoundTripExactly)
{
    const std::vector<std::string> values = {"",
                                             " ",
                                             "  lead",
                                             "trail\t",
                                             " both ",
                                             "\"quoted\"",
                                             "'single'",
                                             "\"",
                                             "'",
                                             "\"mixed'",
                                             "\"\"",
                                             "a\"b\"",
                                             "=",
                                             "; not a comment",
                                             "[not] a header",
                                             kZe + kZo + kSo + kHyo,
                                             " " + kZo + " ",
                                             std::string("\x81"),
                                             "\xFC\xFC",
                                             "\"" + kHyo + "\""};
    for (const std::string& v : values) {
        SCOPED_TRACE(printable(v));
        writeString(ini, "s", "k", v);  // into the existing line after the first
        EXPECT_EQ(read("s", "k", "<def>"), v);
        writeString(ini, "s", "k" + std::to_string(&v - values.data()), v);  // as a new key
        EXPECT_EQ(read("s", "k" + std::to_string(&v - values.data()), "<def>"), v);
    }
    // Quotes are added only where needed.
    writeFile(ini, "");
    writeString(ini, "s", "a", "plain 'text'");
    writeString(ini, "s", "b", " x");
    writeString(ini, "s", "c", "'x'");
    EXPECT_EQ(readFile(ini), "[s]\r\na=plain 'text'\r\nb=\" x\"\r\nc=\"'x'\"\r\n");
}

TEST_F(ProfileTest, LineBreaksAndNulAreRefused)
{
    writeFile(ini, "[s]\r\nk=old\r\n");
    for (const std::string& v : {std::string("a\rb"), std::string("a\nb"), std::string("a\0b", 3)}) {
        SCOPED_TRACE(printable(v));
        try {
            writeString(ini, "s", "k", v);
            ADD_FAILURE() << "no error";
        } catch (const WriteError& e) {
            EXPECT_NE(std::string(e.what()).find(ini), std::string::npos) << e.what();
        }
        EXPECT_EQ(readFile(ini), "[s]\r\nk=old\r\n");
        EXPECT_THROW(writeString(ini, "s", "new", v), WriteError);
    }
    // Names that would break other lines are refused too.
    EXPECT_THROW(writeString(ini, "s\r\n[x]", "k", "v"), WriteError);
    EXPECT_THROW(writeString(ini, "s]", "k", "v"), WriteError);
    EXPECT_THROW(writeString(ini, "s\x83", "k", "v"), WriteError);  // lead byte would take the ']'
    EXPECT_THROW(writeString(ini, "s", "[k", "v"), WriteError);
    EXPECT_THROW(writeString(ini, "s", "k=", "v"), WriteError);
    EXPECT_EQ(readFile(ini), "[s]\r\nk=old\r\n");
    EXPECT_EQ(listing(), std::vector<std::string>{"maker.ini"});
    fs::remove(ini);
    EXPECT_THROW(writeString(ini, "s", "k", "a\nb"), WriteError);
    EXPECT_FALSE(fs::exists(ini));
}

// -------------------------------------------------------------- write failures

TEST_F(ProfileTest, ReadOnlyFileIsNotReplaced)
{
    const std::string before = "[syoki]\r\ncyosaku=old\r\n";
    writeFile(ini, before);
    fs::permissions(ini, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    try {
        writeString(ini, "syoki", "cyosaku", "new");
        ADD_FAILURE() << "no error";
    } catch (const WriteError& e) {
        const std::string msg = e.what();
        EXPECT_NE(msg.find("Cannot write the settings file " + ini), std::string::npos) << msg;
    }
    EXPECT_EQ(readFile(ini), before);
    EXPECT_EQ(listing(), std::vector<std::string>{"maker.ini"});
    EXPECT_EQ(read("syoki", "cyosaku"), "old");  // the load still works
    // Any write bit makes it writable again, and the bits are kept.
    fs::permissions(ini, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    writeString(ini, "syoki", "cyosaku", "new");
    EXPECT_EQ(read("syoki", "cyosaku"), "new");
    EXPECT_EQ(fs::status(ini).permissions() & fs::perms::mask,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
}

// An installed copy's settings file in a folder the user may not write: no
// new file can be made there, so the file is written in place, after a copy
// of it is kept in the backup folder (removed again once the write is done);
// with no backup folder, the write is refused and the file left as it was.
// Run as an unprivileged user, since root writes into any folder.
TEST_F(ProfileTest, FolderWithoutWriteRightWritesInPlaceAfterABackup)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to run the write as another user";
    const std::string before = "[syoki]\r\ncyosaku=old\r\n";
    writeFile(ini, before);
    ::chmod(ini.c_str(), 0666);
    ::chmod(dir.c_str(), 0755);
    const fs::path state = fs::path(dir.string() + ".state");
    fs::create_directory(state);
    ::chmod(state.c_str(), 0777);
    const fs::path backups = state / "backups";
    const std::string other = (dir / "other.ini").string();
    // In the child: 1 when the new file was made, 2 when the write without a
    // backup folder went through, 3 when the one with it failed.
    const pid_t pid = ::fork();
    if (pid == 0) {
        if (::setgid(65534) != 0 || ::setuid(65534) != 0)
            _exit(90);
        try {
            writeString(other, "syoki", "cyosaku", "new");
            _exit(1);
        } catch (const WriteError&) {
        }
        try {
            settings::profile::File(ini).writeString("syoki", "cyosaku", "new");
            _exit(2);
        } catch (const WriteError& e) {
            if (std::string(e.what()).find(files::safe::kNoBackup) == std::string::npos)
                _exit(4);
        }
        try {
            settings::profile::File(ini, {backups.string()}).writeString("syoki", "cyosaku", "new");
        } catch (const WriteError&) {
            _exit(3);
        }
        _exit(0);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_FALSE(fs::exists(other));
    EXPECT_EQ(readFile(ini), "[syoki]\r\ncyosaku=new\r\n");
    EXPECT_EQ(listing(), std::vector<std::string>{"maker.ini"});
    EXPECT_TRUE(fs::is_empty(backups));
    fs::remove_all(state);
}

// Another user who can open a shared folder cannot hold the settings lock:
// for a folder others can open the lock is a file of this user's own, so a
// store goes ahead while another user keeps the folder itself locked. With
// no folder of the user's own to keep that file in ($XDG_RUNTIME_DIR unset,
// ~/.cache unusable), the store goes ahead without a lock and says so; it
// never locks the folder itself, which the other user holds.
TEST_F(ProfileTest, AnotherUserCannotHoldTheLockOfASharedFolder)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to hold the lock as another user";
    ::chmod(dir.c_str(), 0755);
    int ready[2], done[2];
    ASSERT_EQ(::pipe(ready), 0);
    ASSERT_EQ(::pipe(done), 0);
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(ready[0]);
        ::close(done[1]);
        if (::setgid(65534) != 0 || ::setuid(65534) != 0)
            _exit(90);
        const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY);
        if (fd < 0 || ::flock(fd, LOCK_EX) != 0)
            _exit(91);
        char c = 1;
        if (::write(ready[1], &c, 1) != 1)
            _exit(92);
        [[maybe_unused]] const ssize_t n = ::read(done[0], &c, 1);  // until the parent is done
        _exit(0);
    }
    ::close(ready[1]);
    ::close(done[0]);
    char c = 0;
    ASSERT_EQ(::read(ready[0], &c, 1), 1);
    const auto start = std::chrono::steady_clock::now();
    settings::profile::File file(ini);
    EXPECT_NO_THROW(file.writeString("syoki", "cyosaku", "stored"));
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
    EXPECT_FALSE(file.lastWriteUnguarded());

    // No folder of the user's own: a file where the home folder should be.
    const auto keep = [](const char* name) {
        const char* v = std::getenv(name);
        return v ? std::optional<std::string>(v) : std::nullopt;
    };
    const std::optional<std::string> runtime = keep("XDG_RUNTIME_DIR"), cache = keep("XDG_CACHE_HOME"),
                                     home = keep("HOME");
    std::ofstream(dir / "not-a-home") << "";
    ::unsetenv("XDG_RUNTIME_DIR");
    ::unsetenv("XDG_CACHE_HOME");
    ::setenv("HOME", (dir / "not-a-home").c_str(), 1);
    settings::profile::File unguarded(ini);
    EXPECT_NO_THROW(unguarded.writeString("syoki", "cyosaku", "stored unguarded"));
    EXPECT_TRUE(unguarded.lastWriteUnguarded());
    for (const auto& [name, value] :
         {std::pair{"XDG_RUNTIME_DIR", runtime}, std::pair{"XDG_CACHE_HOME", cache}, std::pair{"HOME", home}})
        value ? ::setenv(name, value->c_str(), 1) : ::unsetenv(name);

    ::close(done[1]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(readString(ini, "syoki", "cyosaku", ""), "stored unguarded");
}

// Not a file in place of the settings file: a pipe or a symbolic link that
// loops. The load reads the defaults; the store fails at once (no waiting
// for a reader) with the system's own reason and leaves it as it was.
TEST_F(ProfileTest, PipeOrLinkLoopInPlaceOfTheFileGetTheSystemsReason)
{
    struct Case {
        const char* name;
        std::function<void()> make;
        std::string reason;
    };
    const Case cases[] = {
        {"pipe", [&] { ASSERT_EQ(::mkfifo(ini.c_str(), 0600), 0); },
         std::string(std::strerror(ENXIO)) + " (it is a named pipe, not a regular file)"},
        {"link loop",
         [&] {
             fs::create_symlink("loop.ini", ini);
             fs::create_symlink("maker.ini", dir / "loop.ini");
         },
         std::strerror(ELOOP)},
    };
    for (const Case& c : cases) {
        fs::remove(ini);
        fs::remove(dir / "loop.ini");
        c.make();
        EXPECT_EQ(read("syoki", "cyosaku", "d"), "d") << c.name;
        try {
            writeString(ini, "syoki", "cyosaku", "v");
            ADD_FAILURE() << c.name << ": no error";
        } catch (const WriteError& e) {
            EXPECT_EQ(std::string(e.what()), "Cannot write the settings file " + ini + ": " + c.reason);
        }
        struct stat st { };
        EXPECT_EQ(::lstat(ini.c_str(), &st), 0);
        EXPECT_TRUE(c.name == std::string("pipe") ? S_ISFIFO(st.st_mode) : S_ISLNK(st.st_mode)) << c.name;
    }
}

// Two programs store their three values at the same moment, many times over:
// afterwards the file holds one program's three values, never a mix, and
// every other line as it was.
TEST_F(ProfileTest, TwoProgramsStoringAtOnceLeaveOneProgramsValues)
{
    const std::string others =
        "; other settings\r\n[other]\r\nkey=value\r\n" + std::string(20000, ';') + "\r\n";
    constexpr int kRounds = 50;
    int fromA = 0;
    for (int round = 0; round < kRounds; ++round) {
        writeFile(ini, others + "[syoki]\r\ncyosaku=old\r\nkaitou=old\r\nkaihatu=old\r\n");
        int gate[2];
        ASSERT_EQ(::pipe(gate), 0);
        pid_t pids[2];
        for (int copy = 0; copy < 2; ++copy) {
            pids[copy] = ::fork();
            if (pids[copy] == 0) {
                ::close(gate[1]);
                const std::string mine = std::string(copy == 0 ? "A" : "B") + std::string(300, 'x');
                const std::string copyValue = mine + "-copy", method = mine + "-method", env = mine + "-env";
                char ch;
                (void)!::read(gate[0], &ch, 1);  // both go when the gate closes
                try {
                    settings::profile::File(ini).writeStrings(
                        "syoki", {{"cyosaku", copyValue}, {"kaitou", method}, {"kaihatu", env}});
                } catch (...) {
                    _exit(1);
                }
                _exit(0);
            }
        }
        ::close(gate[0]);
        ::close(gate[1]);
        for (pid_t pid : pids) {
            int status = 0;
            ::waitpid(pid, &status, 0);
            ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        }
        const std::string after = readFile(ini);
        ASSERT_TRUE(after.starts_with(others + "[syoki]\r\n"));
        const std::string a = std::string("A") + std::string(300, 'x'),
                          b = std::string("B") + std::string(300, 'x');
        auto three = [&](const std::string& m) {
            return others + "[syoki]\r\ncyosaku=" + m + "-copy\r\nkaitou=" + m + "-method\r\nkaihatu=" + m +
                "-env\r\n";
        };
        EXPECT_TRUE(after == three(a) || after == three(b)) << "round " << round << ": a mix";
        fromA += after == three(a);
        EXPECT_EQ(listing(), std::vector<std::string>{"maker.ini"});
    }
    std::printf("the first program's values won %d of %d rounds\n", fromA, kRounds);
}

TEST_F(ProfileTest, FolderInPlaceOfFileFails)
{
    fs::create_directory(ini);
    try {
        writeString(ini, "s", "k", "v");
        ADD_FAILURE() << "no error";
    } catch (const WriteError& e) {
        EXPECT_NE(std::string(e.what()).find(ini), std::string::npos) << e.what();
    }
    EXPECT_TRUE(fs::is_directory(ini));
    EXPECT_EQ(listing(), std::vector<std::string>{"maker.ini"});
    EXPECT_THROW(writeString((dir / "no" / "such.ini").string(), "s", "k", "v"), WriteError);
}

TEST_F(ProfileTest, FullDiskLeavesTheOldFile)
{
    // A file size limit makes the write of the temporary file fail the way a
    // full disk does (EFBIG instead of ENOSPC), for root as well.
    const std::string before = "[s]\r\nk=old\r\n";
    writeFile(ini, before);
    struct rlimit old { };
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
    struct sigaction ignore {
    }, previous{};
    ignore.sa_handler = SIG_IGN;
    ::sigaction(SIGXFSZ, &ignore, &previous);
    struct rlimit small = old;
    small.rlim_cur = 64;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    bool threw = false;
    std::string msg;
    try {
        writeString(ini, "s", "k", std::string(100, 'n'));
    } catch (const WriteError& e) {
        threw = true;
        msg = e.what();
    }
    ::setrlimit(RLIMIT_FSIZE, &old);
    ::sigaction(SIGXFSZ, &previous, nullptr);
    EXPECT_TRUE(threw);
    EXPECT_NE(msg.find(ini), std::string::npos) << msg;
    EXPECT_EQ(readFile(ini), before);
    EXPECT_EQ(listing(), std::vector<std::string>{"maker.ini"});
}

TEST_F(ProfileTest, WriteThroughSymbolicLinkKeepsTheLink)
{
    const fs::path real = dir / "real.ini";
    writeFile(real, "[s]\r\nk=1\r\n");
    fs::create_symlink(real, ini);
    writeString(ini, "s", "k", "2");
    EXPECT_TRUE(fs::is_symlink(ini));
    EXPECT_EQ(readFile(real), "[s]\r\nk=2\r\n");

    // A link whose target does not exist yet: the target is made.
    const fs::path link = dir / "link.ini";
    fs::create_symlink("made.ini", link);
    writeString(link.string(), "s", "k", "3");
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(readFile(dir / "made.ini"), "[s]\r\nk=3\r\n");
}

// An accessor reads the file once, but sees every change another program
// makes in between: a new file put in its place, or the same bytes' length
// rewritten in place with the modification time set back.
TEST_F(ProfileTest, AccessorReadsAgainWhatChanged)
{
    writeFile(ini, "[s]\r\nk=1\r\n");
    settings::profile::File file(ini);
    EXPECT_EQ(file.readString("s", "k", ""), "1");
    struct stat st { };
    ASSERT_EQ(::stat(ini.c_str(), &st), 0);
    {
        std::fstream f(ini, std::ios::in | std::ios::out | std::ios::binary);
        f.seekp(7);
        f.put('2');
    }
    const timespec times[2] = {st.st_atim, st.st_mtim};
    ASSERT_EQ(::utimensat(AT_FDCWD, ini.c_str(), times, 0), 0);
    EXPECT_EQ(file.readString("s", "k", ""), "2");

    writeString(ini, "s", "other", "x");  // another accessor
    file.writeString("s", "k", "3");
    EXPECT_EQ(readFile(ini), "[s]\r\nk=3\r\nother=x\r\n");
    EXPECT_EQ(file.readString("s", "other", ""), "x");
}

// ------------------------------------------------------------- settings path

TEST(SettingsPath, ExtensionReplacedOrAppended)
{
    const std::pair<const char*, const char*> table[] = {
        {"C:\\Tools\\maker.exe", "C:\\Tools\\maker.ini"},
        {"C:\\Tools\\maker.old.exe", "C:\\Tools\\maker.old.ini"},
        {"C:\\Tools.2\\maker", "C:\\Tools.2\\maker.ini"},
        {"/opt/tools.d/maker", "/opt/tools.d/maker.ini"},
        {"/opt/tools/maker.bin", "/opt/tools/maker.ini"},
        {"C:maker", "C:maker.ini"},
        {"a.b:maker", "a.b:maker.ini"},
        {"maker", "maker.ini"},
    };
    for (const auto& [exe, ini] : table)
        EXPECT_EQ(settings::profile::settingsPathFor(exe), ini) << exe;
}

// ------------------------------------------------------------- property test

// Random INI-like files: a write changes only the key's line (or adds it, with
// its section when missing), every other line stays byte for byte, every
// other key reads as before, and the key reads back the value written.
struct Line {
    std::string text, eol;
};

std::vector<Line> splitLines(const std::string& s)
{
    std::vector<Line> out;
    std::size_t i = 0;
    while (i < s.size()) {
        std::size_t j = i;
        while (j < s.size() && s[j] != '\r' && s[j] != '\n')
            ++j;
        std::size_t e = j;
        if (j < s.size())
            e = (s[j] == '\r' && j + 1 < s.size() && s[j + 1] == '\n') ? j + 2 : j + 1;
        out.push_back({s.substr(i, j - i), s.substr(j, e - j)});
        i = e;
    }
    return out;
}

class IniGenerator {
public:
    explicit IniGenerator(unsigned seed) : rng(seed) { }

    // Names are distinct without regard to ASCII case; two differ only in a
    // trail byte's case.
    const std::vector<std::string> sections = {"syoki", "Other", kZo + kZe, kSmallA, kSmallYa, "two words"};
    const std::vector<std::string> keys = {"cyosaku", "kaitou", "kaihatu", "x", kSo + kHyo, "Key One"};

    std::size_t pick(std::size_t n) { return rng() % n; }
    bool chance(int percent) { return static_cast<int>(rng() % 100) < percent; }

    std::string blanks()
    {
        static const char* const b[] = {"", "", "", " ", "\t", "  ", " \t "};
        return b[pick(std::size(b))];
    }
    // Flips the case of ASCII letters, leaving double-byte characters alone.
    std::string respell(const std::string& name)
    {
        std::string out = name;
        for (std::size_t i = 0; i < out.size(); ++i) {
            unsigned char c = static_cast<unsigned char>(out[i]);
            if ((c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC)) {
                ++i;
                continue;
            }
            if (std::isalpha(c) && chance(30))
                out[i] = static_cast<char>(c ^ 0x20);
        }
        return out;
    }
    std::string value()
    {
        static const std::string alphabet =
            std::string("abcXYZ019 \t\"'=;[]#\\") + kZe + kZo + kSo + kHyo + "\xE0\xFC\x81";
        std::string v;
        const std::size_t n = pick(12);
        for (std::size_t i = 0; i < n; ++i)
            v += alphabet[pick(alphabet.size())];
        return v;
    }
    std::string junk()  // a line that is no header, no comment and no key
    {
        std::string v = value();
        std::erase(v, '=');
        while (!v.empty() && (v.front() == '[' || v.front() == ';' || v.front() == ' ' || v.front() == '\t'))
            v.erase(0, 1);
        return v;
    }
    std::string file()
    {
        static const char* const eols[] = {"\r\n", "\n", "\r"};
        const std::string style = eols[pick(3)];
        const bool mixed = chance(10);
        std::string out;
        const std::size_t n = pick(25);
        for (std::size_t i = 0; i < n; ++i) {
            const int kind = static_cast<int>(pick(100));
            if (kind < 20)
                out += blanks() + "[" + blanks() + respell(sections[pick(sections.size())]) + blanks() + "]" +
                    (chance(20) ? " ; note" : "");
            else if (kind < 65) {
                std::string v = value();
                if (chance(20))
                    v = "\"" + v + "\"";
                out += blanks() + respell(keys[pick(keys.size())]) + blanks() + "=" + blanks() + v;
            } else if (kind < 75)
                out += blanks() + ";" + value();
            else if (kind < 90)
                out += blanks();
            else
                out += junk();
            if (i + 1 < n || chance(70))
                out += mixed ? eols[pick(3)] : style;
        }
        return out;
    }

    std::mt19937 rng;
};

TEST_F(ProfileTest, RandomFilesKeepEveryOtherLine)
{
    IniGenerator gen(20240611);
    for (int round = 0; round < 400; ++round) {
        const std::string before = gen.file();
        const std::size_t si = gen.pick(gen.sections.size());
        const std::size_t ki = gen.pick(gen.keys.size());
        const std::string section = gen.respell(gen.sections[si]);
        const std::string key = gen.respell(gen.keys[ki]);
        const std::string value = gen.value();
        SCOPED_TRACE("round " + std::to_string(round) + " file " + printable(before) + " [" +
                     printable(section) + "] " + printable(key) + "=" + printable(value));
        writeFile(ini, before);

        std::vector<std::string> readsBefore;
        for (const auto& s : gen.sections)
            for (const auto& k : gen.keys)
                readsBefore.push_back(read(s, k, "<def>"));

        writeString(ini, section, key, value);
        const std::string after = readFile(ini);
        EXPECT_EQ(read(section, key, "<def>"), value);

        std::size_t n = 0;
        for (std::size_t s = 0; s < gen.sections.size(); ++s)
            for (std::size_t k = 0; k < gen.keys.size(); ++k, ++n) {
                if (s != si || k != ki) {
                    EXPECT_EQ(read(gen.sections[s], gen.keys[k], "<def>"), readsBefore[n]);
                }
            }

        // Lines: a common head and tail; in between at most the changed key
        // line, or the old last line gaining a line end, then the added lines.
        const auto oldL = splitLines(before), newL = splitLines(after);
        ASSERT_GE(newL.size(), oldL.size());
        const std::size_t added = newL.size() - oldL.size();
        ASSERT_LE(added, 2u);
        auto same = [](const Line& a, const Line& b) { return a.text == b.text && a.eol == b.eol; };
        std::size_t head = 0;
        while (head < oldL.size() && same(oldL[head], newL[head]))
            ++head;
        std::size_t tail = 0;
        while (tail < oldL.size() - head && same(oldL[oldL.size() - 1 - tail], newL[newL.size() - 1 - tail]))
            ++tail;
        const std::size_t oldMid = oldL.size() - head - tail;
        ASSERT_LE(oldMid, 1u);
        std::size_t firstAdded = head;
        if (oldMid == 1) {
            const Line& o = oldL[head];
            const Line& nw = newL[head];
            if (o.eol.empty() && head + 1 == oldL.size()) {
                EXPECT_EQ(nw.text, o.text);  // the last line only gains its ending
                EXPECT_FALSE(nw.eol.empty());
            } else {
                EXPECT_EQ(added, 0u);  // the key's line, changed after its '='
                EXPECT_EQ(nw.eol, o.eol);
                const std::size_t eq = o.text.find('=');
                ASSERT_NE(eq, std::string::npos);
                EXPECT_EQ(nw.text.substr(0, eq + 1), o.text.substr(0, eq + 1));
            }
            firstAdded = head + 1;
        } else if (added == 0) {
            EXPECT_EQ(after, before);  // the same bytes written again
        }
        for (std::size_t i = firstAdded; i < firstAdded + added; ++i) {
            const std::string& t = newL[i].text;
            if (added == 2 && i == firstAdded) {
                EXPECT_EQ(t, "[" + section + "]");
            } else {
                EXPECT_EQ(t.substr(0, key.size() + 1), key + "=");
            }
        }
    }
}

}  // namespace
