// The reader on real executables made at build time with MinGW-w64
// (tests/exeinfo/samples), on files cut short or changed byte by byte from
// them, and on bytes that are no executable at all.
#include "exeinfo/exefields.h"
#include "exeinfo/exeinfo.h"
#include "sjis/sjis.h"
#include "tests/common/utf8.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace {

namespace fs = std::filesystem;
using Status = exeinfo::ReadResult::Status;
using Version = exeinfo::Info::Version;

std::string samplePath(const std::string& name)
{
    return std::string(SAMPLES_DIR) + "/" + name;
}

std::string contentOf(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The sample's bytes; the test is skipped when the build could not make it.
#define SAMPLE_OR_SKIP(var, name)                                                                            \
    if (!fs::exists(samplePath(name)))                                                                       \
        GTEST_SKIP() << name                                                                                 \
                     << " was not made: MinGW-w64 for it is missing (scripts/install-deps.sh "               \
                        "--test installs it)";                                                               \
    const std::string var = contentOf(samplePath(name))

constexpr std::size_t kFieldBytes = 46;  // core::kFieldMaxBytes

// A file as the front ends read it: through readFrom, a piece at a time,
// with its modification time.
struct FileInfo {
    exeinfo::ReadResult result;
    std::int64_t modified = 0;
    std::uint64_t read = 0;  // how many bytes readFrom asked for
};
FileInfo readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    FileInfo f;
    const auto size = fs::file_size(path);
    f.result = exeinfo::readFrom(
        [&](char* to, std::size_t n) {
            in.read(to, std::streamsize(n));
            f.read += std::uint64_t(in.gcount());
            return std::size_t(in.gcount());
        },
        size);
    const auto time = std::chrono::file_clock::to_sys(fs::last_write_time(path));
    f.modified = std::chrono::duration_cast<std::chrono::seconds>(time.time_since_epoch()).count();
    return f;
}

std::string value(const exeinfo::Info& info, std::u16string_view name)
{
    const auto v = exeinfo::stringValue(info, name);
    return v ? utf8Of(*v) : "(none)";
}

// The field values as "key=value (source)" lines, for one comparison.
std::string fieldsOf(const exeinfo::Info& info, std::int64_t modified)
{
    static const char* const keys[] = {"name",    "version",    "copyright", "purpose",    "environment",
                                       "updated", "extraction", "kind",      "development"};
    std::string out;
    for (const exeinfo::Value& v : exeinfo::fieldValues(info, modified, kFieldBytes))
        out += std::string(keys[v.field]) + "=" + utf8Of(v.text) + " (" +
            std::string(exeinfo::sourceName(v.source)) + ")\n";
    return out;
}

std::uint32_t u32At(const std::string& b, std::size_t at)
{
    return std::uint32_t(static_cast<unsigned char>(b[at])) |
        std::uint32_t(static_cast<unsigned char>(b[at + 1])) << 8 |
        std::uint32_t(static_cast<unsigned char>(b[at + 2])) << 16 |
        std::uint32_t(static_cast<unsigned char>(b[at + 3])) << 24;
}
void putU16(std::string& b, std::size_t at, std::uint16_t v)
{
    b[at] = char(v & 0xFF);
    b[at + 1] = char(v >> 8);
}
void putU32(std::string& b, std::size_t at, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b[at + std::size_t(i)] = char(v >> (8 * i) & 0xFF);
}
std::size_t coffOf(const std::string& b)
{
    return u32At(b, 0x3C) + 4;
}

// Dates in Japan's time, on every system.
class JapanTime : public ::testing::Environment {
public:
    void SetUp() override
    {
#ifdef _WIN32
        _putenv("TZ=JST-9");
        _tzset();
#else
        setenv("TZ", "JST-9", 1);
        tzset();
#endif
    }
};
const auto* const japanTime = ::testing::AddGlobalTestEnvironment(new JapanTime);

}  // namespace

// ---- real executables ----------------------------------------------------------------

TEST(Samples, JapaneseProgram64)
{
    SAMPLE_OR_SKIP(bytes, "japanese64.exe");
    const exeinfo::ReadResult r = exeinfo::read(bytes);
    ASSERT_EQ(r.status, Status::Ok);
    const exeinfo::Info& info = r.info;
    EXPECT_EQ(info.header.machine, exeinfo::kMachineAmd64);
    EXPECT_TRUE(info.header.pe32Plus);
    EXPECT_FALSE(info.header.dll);
    EXPECT_EQ(info.header.subsystem, exeinfo::kSubsystemGui);
    EXPECT_EQ(info.header.subsystemMajor, 6);
    EXPECT_EQ(info.header.subsystemMinor, 1);
    EXPECT_EQ(info.version, Version::Read);
    ASSERT_TRUE(info.fixed);
    EXPECT_EQ(info.fixed->fileVersion, (std::array<std::uint16_t, 4>{1, 2, 3, 0}));
    ASSERT_EQ(info.tables.size(), 2u);
    EXPECT_EQ(utf8Of(info.tables[0].key), "040904B0");
    EXPECT_EQ(utf8Of(info.tables[1].key), "041104B0");
    // The Japanese table first, though the English one comes first in the file.
    EXPECT_EQ(value(info, u"ProductName"), "テキスト整形");
    EXPECT_EQ(value(info, u"productname"), "テキスト整形");
    EXPECT_EQ(value(info, u"CompanyName"), "山田工房");
    EXPECT_EQ(value(info, u"InternalName"), "(none)");

    // The link time stamp is a time: the date is its own.
    const std::int64_t stamp = info.header.timeStamp;
    EXPECT_EQ(fieldsOf(info, stamp + 60),
              "name=テキスト整形 (ProductName)\n"
              "version=1.2.3 β (ProductVersion)\n"
              "copyright=(C) 2024 山田 太郎 (LegalCopyright)\n"
              "environment=Windows 7 以降（64 ビット） (subsystem version and machine)\n"
              "updated=" +
                  exeinfo::localDate(stamp) + " (link time)\n");
}

TEST(Samples, EnglishProgram32)
{
    SAMPLE_OR_SKIP(bytes, "english32.exe");
    const exeinfo::ReadResult r = exeinfo::read(bytes);
    ASSERT_EQ(r.status, Status::Ok);
    EXPECT_EQ(r.info.header.machine, exeinfo::kMachineI386);
    EXPECT_FALSE(r.info.header.pe32Plus);
    EXPECT_EQ(r.info.header.subsystem, exeinfo::kSubsystemConsole);
    ASSERT_EQ(r.info.tables.size(), 1u);
    EXPECT_EQ(utf8Of(r.info.tables[0].key), "040904E4");
    // Each field's second choice; the version from the fixed info, 2.0.0.0.
    const std::int64_t stamp = r.info.header.timeStamp;
    EXPECT_EQ(fieldsOf(r.info, stamp),
              "name=Example Viewer (FileDescription)\n"
              "version=2.0 (fixed product version)\n"
              "copyright=Example Corp. (CompanyName)\n"
              "environment=Windows 95/NT 4.0 以降（32 ビット） (subsystem version and machine)\n"
              "updated=" +
                  exeinfo::localDate(stamp) + " (link time)\n");
}

TEST(Samples, Library64)
{
    SAMPLE_OR_SKIP(bytes, "library64.dll");
    const exeinfo::ReadResult r = exeinfo::read(bytes);
    ASSERT_EQ(r.status, Status::Ok);
    EXPECT_TRUE(r.info.header.dll);
    ASSERT_EQ(r.info.tables.size(), 3u);
    // 041103A4 before the German table that comes first, and the neutral
    // table after both, for what neither has.
    EXPECT_EQ(exeinfo::tableOrder(r.info), (std::vector<std::size_t>{1, 0, 2}));
    EXPECT_EQ(value(r.info, u"ProductName"), "部品集");
    EXPECT_EQ(value(r.info, u"LegalCopyright"), "Neutral Copyright");
    const std::int64_t stamp = r.info.header.timeStamp;
    EXPECT_EQ(fieldsOf(r.info, stamp),
              "name=部品集 (ProductName)\n"
              "version=3.1.0.7 (fixed product version)\n"
              "copyright=Neutral Copyright (LegalCopyright)\n"
              "environment=Windows 10 以降（64 ビット） (subsystem version and machine)\n"
              "updated=" +
                  exeinfo::localDate(stamp) + " (link time)\n");
}

TEST(Samples, ValuesFittedAsTyped)
{
    SAMPLE_OR_SKIP(bytes, "long64.exe");
    const exeinfo::ReadResult r = exeinfo::read(bytes);
    ASSERT_EQ(r.status, Status::Ok);
    // The string whole, as the resource holds it.
    EXPECT_EQ(value(r.info, u"LegalCopyright"), "Ünïcode 〜 😀\nsecond line");
    const std::vector<exeinfo::Value> values =
        exeinfo::fieldValues(r.info, r.info.header.timeStamp, kFieldBytes);
    ASSERT_GE(values.size(), 3u);
    // 23 whole characters (46 bytes) of the name.
    EXPECT_EQ(utf8Of(values[0].text), "とても長い名前のソフトウェアで二十三文字を超え");
    EXPECT_EQ(sjis::encode(values[0].text).size(), 46u);
    // "1, 0, 0, 1" with dots.
    EXPECT_EQ(utf8Of(values[1].text), "1.0.0.1");
    // Ü and ï have no code ("?"), 〜 is its best fit 81 60, the emoji "?",
    // and the line break ends the value.
    EXPECT_EQ(utf8Of(values[2].text), "?n?code ～ ?");
    EXPECT_EQ(sjis::encode(values[2].text), "?n?code \x81\x60 ?");
}

TEST(Samples, NoVersionResource)
{
    for (const char* name : {"plain64.exe", "plain32.exe"}) {
        SCOPED_TRACE(name);
        if (!fs::exists(samplePath(name))) {
            std::printf("%s was not made: MinGW-w64 for it is missing\n", name);
            continue;
        }
        const exeinfo::ReadResult r = exeinfo::read(contentOf(samplePath(name)));
        ASSERT_EQ(r.status, Status::Ok);
        EXPECT_EQ(r.info.version, Version::Missing);
        EXPECT_FALSE(r.info.fixed);
        EXPECT_TRUE(r.info.tables.empty());
        // The header still gives the environment and the date.
        const std::vector<exeinfo::Value> values =
            exeinfo::fieldValues(r.info, r.info.header.timeStamp, kFieldBytes);
        ASSERT_EQ(values.size(), 2u);
        EXPECT_EQ(values[0].source, exeinfo::Source::Header);
        EXPECT_EQ(values[1].source, exeinfo::Source::LinkTime);
    }
}

TEST(Samples, NoTimeStampTakesTheFileTime)
{
    SAMPLE_OR_SKIP(bytes, "nostamp64.exe");
    const FileInfo f = readFile(samplePath("nostamp64.exe"));
    ASSERT_EQ(f.result.status, Status::Ok);
    EXPECT_EQ(f.result.info.header.timeStamp, 0u);
    const std::vector<exeinfo::Value> values = exeinfo::fieldValues(f.result.info, f.modified, kFieldBytes);
    ASSERT_FALSE(values.empty());
    EXPECT_EQ(values.back().field, 5u);
    EXPECT_EQ(values.back().source, exeinfo::Source::FileTime);
    EXPECT_EQ(utf8Of(values.back().text), exeinfo::localDate(f.modified));
}

TEST(Samples, BunzorasOwnResource)
{
    // packaging/windows/bunzora.rc.in as the Windows build configures it.
    SAMPLE_OR_SKIP(bytes, "bunzora-resource.exe");
    const exeinfo::ReadResult r = exeinfo::read(bytes);
    ASSERT_EQ(r.status, Status::Ok);
    EXPECT_EQ(value(r.info, u"ProductName"), "Bunzora");
    EXPECT_EQ(value(r.info, u"ProductVersion"), BUNZORA_VERSION);
    EXPECT_EQ(value(r.info, u"LegalCopyright"), "Copyright 2026 The Bunzora developers (MIT License)");
    const std::vector<exeinfo::Value> values =
        exeinfo::fieldValues(r.info, r.info.header.timeStamp, kFieldBytes);
    ASSERT_GE(values.size(), 3u);
    EXPECT_EQ(utf8Of(values[1].text), BUNZORA_VERSION);
    EXPECT_EQ(utf8Of(values[2].text), "Copyright 2026 The Bunzora developers (MIT Lic");
}

TEST(Samples, BunzoraExe)
{
    const std::string path = BUNZORA_WINDOWS_EXE;
    if (!fs::exists(path))
        GTEST_SKIP()
            << "bunzora.exe was not built here: it needs the Qt for Windows (scripts/build-windows.sh)";
    const FileInfo f = readFile(path);
    ASSERT_EQ(f.result.status, Status::Ok);
    EXPECT_EQ(f.result.info.header.machine, exeinfo::kMachineAmd64);
    EXPECT_EQ(f.result.info.header.subsystem, exeinfo::kSubsystemGui);
    EXPECT_EQ(value(f.result.info, u"ProductName"), "Bunzora");
    EXPECT_EQ(value(f.result.info, u"ProductVersion"), BUNZORA_VERSION);
    // Read up to the end of its last section, not beyond.
    EXPECT_LE(f.read, fs::file_size(path));
}

// ---- cut short, changed, and no executable at all --------------------------------------

TEST(Damaged, EveryCutIsTruncatedOrReadsTheSame)
{
    SAMPLE_OR_SKIP(bytes, "japanese64.exe");
    const std::uint64_t needed = exeinfo::bytesNeeded(bytes).value_or(0);
    ASSERT_GT(needed, 0u);
    ASSERT_LE(needed, bytes.size());
    const exeinfo::ReadResult whole = exeinfo::read(bytes);
    // Every cut before the end of the headers, then every 97th byte: cut
    // short, or (a cut in the padding after the version resource) read
    // whole.
    for (std::size_t size = 0; size < bytes.size(); size += (size < 1024 ? 1 : 97)) {
        const exeinfo::ReadResult r = exeinfo::read(std::string_view(bytes).substr(0, size));
        if (size < 2) {
            EXPECT_EQ(r.status, Status::NotExecutable) << size;
        } else if (r.status != Status::Truncated) {
            EXPECT_EQ(r.status, Status::Ok) << size;
            EXPECT_EQ(r.info.tables.size(), whole.info.tables.size()) << size;
            EXPECT_EQ(value(r.info, u"ProductName"), "テキスト整形") << size;
        }
        if (size < 1024) {
            EXPECT_EQ(r.status, size < 2 ? Status::NotExecutable : Status::Truncated) << size;
        }
    }
    EXPECT_EQ(exeinfo::read(std::string_view(bytes).substr(0, needed)).status, Status::Ok);
}

TEST(Damaged, NotExecutable)
{
    EXPECT_EQ(exeinfo::read("").status, Status::NotExecutable);
    EXPECT_EQ(exeinfo::read("hello, world").status, Status::NotExecutable);
    EXPECT_EQ(exeinfo::read("\x7F"
                            "ELF\x02\x01\x01")
                  .status,
              Status::NotExecutable);
    // MZ alone, and a DOS header cut before its pointer: cut short.
    EXPECT_EQ(exeinfo::read("MZ").status, Status::Truncated);
    // A DOS program: its pointer leads to no PE signature.
    std::string dos(0x80, '\0');
    dos[0] = 'M';
    dos[1] = 'Z';
    putU32(dos, 0x3C, 0x40);
    EXPECT_EQ(exeinfo::read(dos).status, Status::NotExecutable);
    // A pointer into the DOS header itself, and one far beyond any file.
    putU32(dos, 0x3C, 0x10);
    EXPECT_EQ(exeinfo::read(dos).status, Status::NotExecutable);
    putU32(dos, 0x3C, 0xFFFFFFF0);
    EXPECT_EQ(exeinfo::read(dos).status, Status::NotExecutable);
    // A pointer past the end of a short file: cut short.
    putU32(dos, 0x3C, 0x1000);
    EXPECT_EQ(exeinfo::read(dos).status, Status::Truncated);
    EXPECT_FALSE(exeinfo::bytesNeeded(dos));
}

TEST(Damaged, OptionalHeaderOfNoKnownKind)
{
    SAMPLE_OR_SKIP(bytes, "japanese64.exe");
    std::string b = bytes;
    putU16(b, coffOf(b) + 20, 0x107);  // a ROM image
    EXPECT_EQ(exeinfo::read(b).status, Status::NotExecutable);
}

TEST(Damaged, HeaderValuesAsTheyAre)
{
    SAMPLE_OR_SKIP(bytes, "japanese64.exe");
    std::string b = bytes;
    const std::size_t coff = coffOf(b);
    putU16(b, coff, exeinfo::kMachineArm64);
    putU32(b, coff + 4, 0x7FFFFFFF);  // 2038: a hash, or the future
    putU16(b, coff + 20 + 48, 10);
    putU16(b, coff + 20 + 50, 0);
    const exeinfo::ReadResult r = exeinfo::read(b);
    ASSERT_EQ(r.status, Status::Ok);
    EXPECT_EQ(r.info.header.machine, exeinfo::kMachineArm64);
    const std::int64_t modified = 1700000000;  // 2023-11-14 JST
    const std::vector<exeinfo::Value> values = exeinfo::fieldValues(r.info, modified, kFieldBytes);
    ASSERT_EQ(values.size(), 5u);
    EXPECT_EQ(utf8Of(values[3].text), "Windows 10 以降（ARM64）");
    EXPECT_EQ(utf8Of(values[4].text), "2023/11/15");
    EXPECT_EQ(values[4].source, exeinfo::Source::FileTime);
}

TEST(Damaged, BrokenVersionResourceKeepsWhatCanBeRead)
{
    SAMPLE_OR_SKIP(bytes, "japanese64.exe");
    // Find the VS_VERSION_INFO key and break the length of the node before it.
    const std::u16string key = u"VS_VERSION_INFO";
    const std::string keyBytes(reinterpret_cast<const char*>(key.data()), key.size() * 2);
    const std::size_t at = bytes.find(keyBytes);
    ASSERT_NE(at, std::string::npos);
    const std::size_t node = at - 6;
    for (const std::uint16_t length : {0, 5, 6, 60, 0xFFFF}) {
        SCOPED_TRACE(length);
        std::string b = bytes;
        putU16(b, node, length);
        const exeinfo::ReadResult r = exeinfo::read(b);
        ASSERT_EQ(r.status, Status::Ok);
        EXPECT_EQ(r.info.version, Version::Damaged);
    }
    // A string table's string with a length that runs past its table: the
    // values still end where their table ends.
    std::string b = bytes;
    const std::u16string name = u"ProductName";
    const std::size_t string =
        b.find(std::string(reinterpret_cast<const char*>(name.data()), name.size() * 2));
    ASSERT_NE(string, std::string::npos);
    putU16(b, string - 6, 0xFFF0);
    const exeinfo::ReadResult r = exeinfo::read(b);
    ASSERT_EQ(r.status, Status::Ok);
    EXPECT_EQ(r.info.version, Version::Damaged);
}

TEST(Damaged, ResourceDirectoryLoopsAndOutOfRange)
{
    SAMPLE_OR_SKIP(bytes, "japanese64.exe");
    // Every 4-byte word of the resource section in turn made to point at
    // the section's start, and then far away: never a crash, never a hang,
    // and the header is always read.
    const std::u16string key = u"VS_VERSION_INFO";
    const std::size_t versionAt =
        bytes.find(std::string(reinterpret_cast<const char*>(key.data()), key.size() * 2));
    ASSERT_NE(versionAt, std::string::npos);
    const std::size_t sectionStart = versionAt & ~std::size_t(0x1FF);
    for (std::size_t word = sectionStart; word < versionAt; word += 4) {
        for (const std::uint32_t v : {0x80000000u, 0x0u, 0xFFFFFFFFu, 0x80000010u}) {
            std::string b = bytes;
            putU32(b, word, v);
            const exeinfo::ReadResult r = exeinfo::read(b);
            EXPECT_NE(r.status, Status::NotExecutable) << word;
        }
    }
}

TEST(File, ReadsOnlyWhatItNeeds)
{
    SAMPLE_OR_SKIP(bytes, "japanese64.exe");
    // A program with a megabyte appended after its sections (an installer's
    // archive, a signature) reads as itself.
    const std::string path = samplePath("appended.exe");
    {
        std::ofstream out(path, std::ios::binary);
        out << bytes << std::string(1 << 20, 'x');
    }
    const FileInfo f = readFile(path);
    EXPECT_EQ(f.result.status, Status::Ok);
    EXPECT_EQ(value(f.result.info, u"ProductName"), "テキスト整形");
    fs::remove(path);
}
