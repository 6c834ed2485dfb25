// The document's operations on real files in a temporary folder: open with
// each refusal and the words the windows give it (platform/refusals.h), save,
// check with the words bunzora-cli gives its findings (cli/messages.h), and
// names that are not UTF-8.
#include "cli/messages.h"
#include "core/document.h"
#include "sjis/sjis.h"
#include "tests/common/bytesread.h"
#include "tests/common/utf8.h"
#include "tests/readme/texts.h"
#include "words/refusals.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

using namespace readme_test;

namespace {

// A fresh folder per test, removed afterwards.
class CoreFiles : public testing::Test {
protected:
    // Creates a private folder for each test; if mkdtemp fails, the fatal assertion ends SetUp and
    // gtest skips the test body, while TearDown still runs with dir_ empty.
    void SetUp() override
    {
        // A writable array, since mkdtemp rewrites the six trailing X's in place with the unique
        // suffix it chose.
        char name[] = "/tmp/bunzora-core-XXXXXX";
        ASSERT_NE(::mkdtemp(name), nullptr);
        dir_ = name;
    }
    void TearDown() override
    {
        // The chmod gives the owner back every right first, so that rm -rf can enter and empty
        // whatever a test left with its rights taken away; with &&, a failed chmod also skips the
        // removal, and either failure marks the test as failed.
        const std::string command = "chmod -R u+rwx '" + dir_ + "' && rm -rf '" + dir_ + "'";
        if (std::system(command.c_str()) != 0)
            ADD_FAILURE() << "cannot remove " << dir_;
    }
    // The name may hold a subfolder ("none/x.txt") or bytes that are not UTF-8; it is joined under
    // dir_ as it stands.
    std::string path(const std::string& name) const { return dir_ + "/" + name; }
    static void write(const std::string& path, const std::string& bytes)
    {
        // The temporary stream is written, flushed and closed by the end of this statement, so the
        // next call sees the whole file; binary mode keeps CR LF byte for byte, and a failed write
        // goes unnoticed.
        std::ofstream(path, std::ios::binary) << bytes;
    }
    static std::string contentOf(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        // istreambuf_iterator copies every byte without skipping whitespace; a file that cannot be
        // opened gives an empty string.
        return {std::istreambuf_iterator<char>(in), {}};
    }
    std::string dir_;
};

std::string readmeText(const std::string& name)
{
    // The smallest readme the open accepts: the first field's header line, the separator, the
    // explanation "abc", an empty line and the signature, so a successful open gives values[0] ==
    // name and the explanation "abc\r\n\r\n" + kSig.
    return label(1) + name + "\r\n" + kSep + "\r\nabc\r\n\r\n" + kSig;
}

// The failure an operation throws, or nothing.
template <class F>
std::optional<core::Failure> failureOf(F f)
{
    // Only core::Failure is caught; any other exception leaves the test as an error, not as a
    // refusal.
    try {
        f();
    } catch (const core::Failure& failure) {
        return failure;
    }
    return std::nullopt;
}

TEST(CoreDisplayName, BytesThatAreNotUtf8ShowAsHex)
{
    struct Row {
        std::string native, shown;
    };
    // Valid UTF-8 passes unchanged, and each byte outside a valid sequence becomes \x with two
    // upper-case hex digits; ASCII bytes stay as they are, so 0x83 0x41 gives "\x83A".
    const Row rows[] = {
        {"/tmp/readme.txt", "/tmp/readme.txt"},
        {"/tmp/\xe8\xaa\xac\xe6\x98\x8e.txt", "/tmp/\xe8\xaa\xac\xe6\x98\x8e.txt"},  // 説明, UTF-8
        {"/tmp/\x90\xe0\x96\xbe.txt", "/tmp/\\x90\\xE0\\x96\\xBE.txt"},              // 説明, Shift-JIS
        {"\x83\x41.txt", "\\x83A.txt"},                                              // ア: the 'A' is ASCII
        {"a\xe8\xaa", "a\\xE8\\xAA"},                                                // cut inside a character
        {"\xc0\x80", "\\xC0\\x80"},                                                  // an overlong NUL
        {"\xed\xa0\x80", "\\xED\\xA0\\x80"},                                         // an encoded surrogate
        {"\xf4\x90\x80\x80", "\\xF4\\x90\\x80\\x80"},                                // above U+10FFFF
    };
    for (const Row& row : rows)
        EXPECT_EQ(core::displayName(row.native), row.shown);
}

TEST_F(CoreFiles, OpensAReadmeWhoseNameIsNotUtf8)
{
    // The name is not valid UTF-8, so the open must work from the bytes of the name and not from a
    // decoded string.
    const std::string name = path("\x90\xe0\x96\xbe.txt");  // 説明.txt in Shift-JIS
    write(name, readmeText("Tool"));
    const core::Document document = core::openReadme(name);
    EXPECT_EQ(document.values[0], "Tool");
    EXPECT_EQ(document.explanation, "abc\r\n\r\n" + kSig);

    // Its messages name it readably.
    write(name, "just text\r\n");
    const auto failure = failureOf([&] { core::openReadme(name); });
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->kind, core::Failure::Kind::NotSigned);
    // Only the file name is escaped: dir_ comes from an ASCII pattern, so the folder part shows as
    // it is.
    EXPECT_EQ(words::refusalText(*failure),
              dir_ + "/\\x90\\xE0\\x96\\xBE.txt\nはBunzoraで作成されたものではありません。");

    // And it saves under its own name.
    core::saveFile(name, "new");
    EXPECT_EQ(contentOf(name), "new");
}

TEST_F(CoreFiles, EveryRefusalOfTheOpenCommandHasItsMessage)
{
    write(path("empty.txt"), "\r\n\r\n");
    // A header line straight before the signature, with no separator, gives TooShort with index 2;
    // the two CR LFs of empty.txt give NoLine with index -1.
    write(path("short.txt"), label(1) + "x\r\n" + kSig);
    write(path("other.txt"), "just text\r\n");
    ASSERT_EQ(::mkdir(path("folder").c_str(), 0755), 0);
    ASSERT_EQ(::mkfifo(path("fifo").c_str(), 0644), 0);
    // Two links that name each other, so resolving either ends in ELOOP, which is reported with
    // the system's own text.
    ASSERT_EQ(::symlink("loop-b", path("loop-a").c_str()), 0);
    ASSERT_EQ(::symlink("loop-a", path("loop-b").c_str()), 0);
    ASSERT_EQ(::symlink("none.txt", path("dangling").c_str()), 0);
    // Larger than the open reads: sparse, so it takes no disk.
    write(path("huge.txt"), readmeText("x"));
    // off_t(3) keeps the shift out of int, where 3 << 30 = 3,221,225,472 would overflow a 32-bit
    // int; the file grows to 3 GiB without taking any disk.
    ASSERT_EQ(::truncate(path("huge.txt").c_str(), off_t(3) << 30), 0);

    using Kind = core::Failure::Kind;
    struct Row {
        const char* name;
        Kind kind;
        std::string message;
    };
    const std::string open = "Cannot open file \"" + dir_ + "/";
    const Row rows[] = {
        {"none.txt", Kind::Missing, open + "none.txt\". The file does not exist"},
        {"dangling", Kind::Missing, open + "dangling\". The file does not exist"},
        {"none/x.txt", Kind::Missing, open + "none/x.txt\". The file does not exist"},
        {"loop-a", Kind::CannotOpen, open + "loop-a\". " + std::strerror(ELOOP)},
        {"folder", Kind::CannotOpen, open + "folder\". It is a folder"},
        {"fifo", Kind::CannotOpen, open + "fifo\". It is not a regular file"},
        {"huge.txt", Kind::CannotOpen, open + "huge.txt\". The file is too big to be read into memory"},
        {"empty.txt", Kind::NoLine, "List index out of bounds (-1)"},
        {"short.txt", Kind::TooShort, "List index out of bounds (2)"},
        {"other.txt", Kind::NotSigned, dir_ + "/other.txt\nはBunzoraで作成されたものではありません。"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const std::uint64_t before = bytesRead();
        const auto failure = failureOf([&] { core::openReadme(path(row.name)); });
        ASSERT_TRUE(failure);
        // Both kinds are cast to int, so a mismatch prints as two numbers.
        EXPECT_EQ(int(failure->kind), int(row.kind));
        EXPECT_EQ(words::refusalText(*failure), row.message);
        // Each refusal must come after less than 1 MiB (1 << 20 bytes) is read, so huge.txt has to
        // be turned down by its size; without /proc/self/io, bytesRead gives 0 both times and this
        // check always passes.
        EXPECT_LT(bytesRead() - before, 1u << 20) << "read before it was refused";
    }
}

TEST_F(CoreFiles, AFileWithoutReadRightGivesTheSystemsReason)
{
    // The permission bits do not stop root, so the open would succeed and the refusal could not
    // happen.
    if (::geteuid() == 0)
        GTEST_SKIP() << "root reads every file";
    write(path("secret.txt"), readmeText("x"));
    ASSERT_EQ(::chmod(path("secret.txt").c_str(), 0), 0);
    const auto failure = failureOf([&] { core::readWholeFile(path("secret.txt")); });
    ASSERT_TRUE(failure);
    // A file with mode 0 can be found but not opened, so the message is built from
    // strerror(EACCES) rather than from a fixed sentence.
    EXPECT_EQ(words::refusalText(*failure),
              "Cannot open file \"" + path("secret.txt") + "\". " + std::strerror(EACCES));
}

TEST_F(CoreFiles, SaveRefusesWhatItCannotReplaceAndLeavesItAlone)
{
    ASSERT_EQ(::mkdir(path("folder").c_str(), 0755), 0);
    ASSERT_EQ(::mkfifo(path("fifo").c_str(), 0644), 0);
    write(path("locked.txt"), "old");
    ASSERT_EQ(::chmod(path("locked.txt").c_str(), 0444), 0);

    const std::string create = "Cannot create file \"" + dir_ + "/";
    struct Row {
        const char* name;
        std::string message;
    };
    // The same kinds of path are worded differently from the open's messages: the fifo's message
    // names its kinds, and a missing folder gives strerror(ENOENT) rather than "The file does not
    // exist".
    const Row rows[] = {
        {"folder", create + "folder\". It is a folder"},
        {"fifo", create + "fifo\". It is not a regular file (a pipe, a device or a socket)"},
        {"locked.txt", create + "locked.txt\". The file is read-only"},
        {"none/x.txt", create + "none/x.txt\". " + std::strerror(ENOENT)},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const auto failure = failureOf([&] { core::saveFile(path(row.name), "new"); });
        ASSERT_TRUE(failure);
        // Every refusal of the save is CannotCreate, whatever its cause.
        EXPECT_EQ(failure->kind, core::Failure::Kind::CannotCreate);
        EXPECT_EQ(words::refusalText(*failure), row.message);
    }
    // The read-only file must still hold its old bytes, so the refused save did not write into it
    // first.
    EXPECT_EQ(contentOf(path("locked.txt")), "old");
}

TEST_F(CoreFiles, CreateThenSaveThenOpenGivesTheValuesBack)
{
    readme::FieldValues values = sampleValues();
    std::string explanation = "line one\r\nline two";
    // createReadme takes the explanation by reference and appends the signature step to it, which
    // is why the reopened explanation matches the changed variable.
    const std::string text = core::createReadme(values, explanation);
    // The signature step went into the explanation too.
    EXPECT_EQ(explanation, "line one\r\nline two\r\n\r\n" + kSig);
    core::saveFile(path("readme.txt"), text);
    const core::Document document = core::openReadme(path("readme.txt"));
    EXPECT_EQ(document.values, values);
    EXPECT_EQ(document.explanation, explanation);
    // An empty list of findings means the check sees nothing in the saved text that Compose would
    // have written otherwise.
    EXPECT_TRUE(core::check(text).empty());
}

TEST(CoreCheck, FindsWhatComposeWouldNotWrite)
{
    struct Row {
        const char* name;
        std::string bytes;
        std::vector<std::string> findings;
    };
    // The NUL case gives a one-based byte number: it sits right after the separator, CR LF and
    // signature, at zero-based index kSep.size() + 2 + kSig.size(), so its number is that plus
    // one.
    const Row rows[] = {
        {"lone line breaks",
         label(1) + "x\n" + kSep + "\r\n" + kSig,
         {"r.txt:1: 1 line(s) end with a lone CR or LF, not CR LF"}},
        {"fields out of order",
         label(2) + "1\r\n" + label(1) + "x\r\n" + kSep + "\r\n" + kSig,
         {"r.txt: List index out of bounds (4)",
          "r.txt:2: the header line of name comes after that of version: not in field order"}},
        {"an empty value",
         label(3) + "\r\n" + kSep + "\r\n" + kSig,
         {"r.txt:1: the header line of copyright has no value: Compose writes no line for an empty value"}},
        {"not a header line",
         "hello\r\n" + kSep + "\r\n" + kSig,
         {"r.txt: List index out of bounds (3)",
          "r.txt:1: not a header line: it does not start with a field's label"}},
        {"no separator",
         "hello\r\n" + kSig,
         {"r.txt: List index out of bounds (2)",
          "r.txt: no separator line (64 \"-\") after at most nine header lines"}},
        {"empty lines after the signature",
         kSep + "\r\n" + kSig + "\r\n\r\n\r\n",
         {"r.txt:3: 2 empty line(s) after the signature line, which Compose writes last"}},
        {"a NUL",
         kSep + "\r\n" + kSig + std::string("\0x", 2),
         {"r.txt: byte " + std::to_string(kSep.size() + 2 + kSig.size() + 1) +
          " is NUL: the open command ignores it and everything after it"}},
        {"not signed", kSep + "\r\nabc", {"r.txt: はBunzoraで作成されたものではありません。"}},
        {"nothing", "", {"r.txt: List index out of bounds (-1)"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        std::vector<std::string> lines;
        // findingText puts "r.txt" first, then ":line" only when the finding has a line.
        for (const core::Finding& f : core::check(row.bytes))
            lines.push_back(cli::findingText("r.txt", f));
        EXPECT_EQ(lines, row.findings);
    }
}

TEST(CoreTexts, DateAndErrorBox)
{
    EXPECT_EQ(core::dateText(2001, 4, 1), "2001/04/01");
    // The year is padded to four digits and the month and day to two, so 987 gives "0987";
    // todayText must therefore be 10 characters long.
    EXPECT_EQ(core::dateText(987, 12, 31), "0987/12/31");
    EXPECT_EQ(core::todayText().size(), 10u);
    // A '.' only after a character that sorts after it.
    EXPECT_EQ(cli::sentence("It is a folder"), "It is a folder.");
    // ')' is 0x29, which sorts before '.' (0x2E), so no full stop is added.
    EXPECT_EQ(cli::sentence("(-1)"), "(-1)");
    EXPECT_EQ(cli::sentence("done."), "done.");
    EXPECT_EQ(cli::sentence("ません。"), "ません。.");
    core::Failure full(core::Failure::Kind::CannotWrite, "a.txt", core::Failure::Reason::System,
                       "No space left on device");
    // A backup adds one more sentence that names where the old content was kept; the sentences are
    // joined by ". " and no full stop is added at the end.
    full.backup = "a.txt.bak";
    EXPECT_EQ(
        words::refusalText(full),
        "Write error on file \"a.txt\". No space left on device. Its old content is kept in \"a.txt.bak\"");
}

}  // namespace

// ---- readmes that another editor saved as UTF-8 or UTF-16 ----------------------

namespace {

std::string utf16Of(std::u16string_view text, bool bigEndian)
{
    // The byte order mark comes first: FF FE for little-endian, FE FF for big-endian.
    std::string out = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
    for (const char16_t c : text) {
        // Each UTF-16 code unit is split into two bytes, so a surrogate pair is written as two
        // units; for example, é (U+00E9) becomes E9 00 little-endian or 00 E9 big-endian.
        const char high = char(c >> 8), low = char(c & 0xFF);
        out += bigEndian ? high : low;
        out += bigEndian ? low : high;
    }
    return out;
}

}  // namespace

TEST_F(CoreFiles, UnicodeReadmesOpenOnlyWhenConverted)
{
    // The software name holds a character Shift-JIS has (漢), one it has not
    // (é, written as the codec writes it) and one outside the BMP.
    const std::u16string name = u"漢字é\U0001F600";
    // The readme is decoded with the name replaced by "@@" and the real name put in afterwards,
    // because the name holds characters that Shift-JIS cannot carry.
    std::u16string text = sjis::decode(readmeText("@@"));
    text.replace(text.find(u"@@"), 2, name);
    // The value the converted open must give: the codec's encoding of the name, including how it
    // writes the characters that Shift-JIS lacks.
    const std::string sjisName = sjis::encode(name);

    struct Case {
        const char* what;
        std::string bytes;
        core::Encoding encoding;  // ShiftJis: refused as it stands, no conversion offered
    };
    const Case cases[] = {
        {"UTF-8", utf8Of(text), core::Encoding::Utf8},
        {"UTF-8 with a mark", "\xEF\xBB\xBF" + utf8Of(text), core::Encoding::Utf8WithMark},
        {"UTF-16LE with a mark", utf16Of(text, false), core::Encoding::Utf16LE},
        {"UTF-16BE with a mark", utf16Of(text, true), core::Encoding::Utf16BE},
        {"UTF-16 without a mark", utf16Of(text, false).substr(2), core::Encoding::ShiftJis},
        {"UTF-16 of an odd length", utf16Of(text, false) + "x", core::Encoding::ShiftJis},
        {"invalid UTF-8", utf8Of(text) + "\xC0\xAF", core::Encoding::ShiftJis},
        {"UTF-8 that is no readme", utf8Of(u"漢字だけ\r\n"), core::Encoding::ShiftJis},
        {"ASCII that is no readme", "just ascii\r\n", core::Encoding::ShiftJis},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string file = path("readme.txt");
        write(file, c.bytes);
        const std::optional<core::Failure> refusal = failureOf([&] { core::openReadme(file); });
        ASSERT_TRUE(refusal);
        // The refusal reports the encoding it recognised; ShiftJis means no Unicode form was seen,
        // and then openConverted must refuse the file too.
        EXPECT_EQ(refusal->encoding, c.encoding);
        if (c.encoding == core::Encoding::ShiftJis) {
            EXPECT_TRUE(failureOf([&] { core::openConverted(file); }));
            continue;
        }
        const core::Document d = core::openConverted(file);
        EXPECT_EQ(d.values[0], sjisName);
        EXPECT_EQ(d.explanation, "abc\r\n\r\n" + kSig);
        // Nothing is written by the open.
        EXPECT_EQ(contentOf(file), c.bytes);
    }
}

TEST_F(CoreFiles, ShiftJisThatIsAlsoUtf8OpensAsItIs)
{
    // A Shift-JIS value that is valid UTF-8 too ("ﾃｩ" in Shift-JIS, "é" in
    // UTF-8): the file reads as a readme as it stands and is never converted.
    const std::string file = path("readme.txt");
    // The bytes C3 A9 are valid Shift-JIS and valid UTF-8 at the same time, so the file must open
    // as it is, with no conversion.
    const std::string bytes = readmeText("\xC3\xA9");
    write(file, bytes);
    EXPECT_EQ(core::openReadme(file).values[0], "\xC3\xA9");
    // Checks only the name given to the big-endian encoding.
    EXPECT_EQ(core::encodingName(core::Encoding::Utf16BE), "UTF-16BE");
}
