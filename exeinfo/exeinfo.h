// What a Windows executable (a PE file: a program or a DLL) says about
// itself: its header (machine, subsystem version, link time stamp) and its
// version resource (VS_VERSIONINFO: the fixed file info and the
// StringFileInfo tables). Plain C++ over bytes, no Qt, no system call but the
// file's bytes it is given; bounded and safe on any bytes: every offset and
// length the file gives is checked against the bytes there are, nothing is
// followed twice, and a refusal is data (Status), never a sentence. Each
// front end words it, and reads the file through the file layer (readFrom).
//
// exefields.h turns what was read into the readme's field values.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace exeinfo {

// IMAGE_FILE_MACHINE_* values the field table names (any other is kept as it is).
inline constexpr std::uint16_t kMachineI386 = 0x014C;
inline constexpr std::uint16_t kMachineAmd64 = 0x8664;
inline constexpr std::uint16_t kMachineArm64 = 0xAA64;
inline constexpr std::uint16_t kMachineArmNt = 0x01C4;
inline constexpr std::uint16_t kMachineIa64 = 0x0200;

// IMAGE_SUBSYSTEM_WINDOWS_GUI, _CUI.
inline constexpr std::uint16_t kSubsystemGui = 2;
inline constexpr std::uint16_t kSubsystemConsole = 3;

struct Header {
    std::uint16_t machine = 0;
    bool pe32Plus = false;  // the optional header is PE32+ (64-bit)
    bool dll = false;       // IMAGE_FILE_DLL
    std::uint16_t subsystem = 0;
    std::uint16_t subsystemMajor = 0;
    std::uint16_t subsystemMinor = 0;
    std::uint32_t timeStamp = 0;  // the COFF header's TimeDateStamp: seconds since 1970 UTC, or a hash
    // The debug directory holds an IMAGE_DEBUG_TYPE_REPRO entry: the link
    // was reproducible and timeStamp is a hash of the content, not a time.
    bool reproducible = false;
};

// VS_FIXEDFILEINFO: each version as its four 16-bit parts, most significant first.
struct FixedInfo {
    std::array<std::uint16_t, 4> fileVersion{};
    std::array<std::uint16_t, 4> productVersion{};
    std::uint32_t fileFlags = 0;  // already masked with dwFileFlagsMask
    std::uint32_t fileOS = 0;
    std::uint32_t fileType = 0;
};

// One StringFileInfo table: its key (8 hex digits, language then code page,
// as written, e.g. "041104B0") and its strings in file order, each value
// ended at its first NUL.
struct StringTable {
    std::u16string key;
    std::vector<std::pair<std::u16string, std::u16string>> strings;
};

struct Info {
    Header header;
    // The version resource: whether there is one, and what it holds.
    enum class Version {
        Read,     // found; fixed and tables hold what it says
        Missing,  // the file has no version resource
        Damaged,  // there is one, but its structure is broken: what could be read is kept
    };
    Version version = Version::Missing;
    std::optional<FixedInfo> fixed;
    std::vector<StringTable> tables;
};

struct ReadResult {
    enum class Status {
        Ok,
        NotExecutable,  // no MZ header, no PE signature, or an optional header of no known kind
        Truncated,      // the file ends before what its headers or its resources say is there
    };
    Status status = Status::NotExecutable;
    Info info;  // Ok: what was read; Truncated: the header when it was whole
};

// Reads bytes, the start of a file (the whole of it, or at least
// bytesNeeded(bytes) of it). A file shorter than its headers say is Truncated.
ReadResult read(std::string_view bytes);

// How many bytes from the start of the file read() looks at, when bytes are
// its first bytes: nothing when that cannot be told yet (read more) or the
// bytes are no PE file. readFrom reads this much and no more, so a large
// program is not read whole. The answer never exceeds the end of the last
// section or of the headers the file declares.
std::optional<std::uint64_t> bytesNeeded(std::string_view bytes);

// A string of the tables, in the order the readme wants them: the Japanese
// tables (041104B0, 041103A4) first, then US English (040904B0, 040904E4),
// then the others in file order; the first value that is not empty or
// blanks only wins. Keys compare
// without regard to case.
std::optional<std::u16string> stringValue(const Info& info, std::u16string_view name);
// The tables in that order (indexes into info.tables).
std::vector<std::size_t> tableOrder(const Info& info);

// ---- a file, read a piece at a time ------------------------------------------------

// The most read() is given of one file: the version resource of a larger
// program would be reported as cut short.
inline constexpr std::uint64_t kReadLimit = std::uint64_t(1) << 30;

// Reads what read() needs from a source that gives a file's bytes in order
// (read(to, n) puts at most n bytes at to and returns how many, 0 at the
// end; size is the file's size): the headers first, then up to the end of
// the last section (bytesNeeded), never the whole of a large program. What
// read throws goes through: the front ends read through the file layer and
// word its refusals.
template <class Read>
ReadResult readFrom(Read&& read, std::uint64_t size)
{
    std::string bytes;
    // Grows bytes to want (no further than the limit); false at the end.
    const auto fill = [&](std::uint64_t want) {
        want = want < kReadLimit ? want : kReadLimit;
        bool more = true;
        while (bytes.size() < want && more) {
            const std::size_t have = bytes.size();
            bytes.resize(std::size_t(want));
            const std::size_t n = read(bytes.data() + have, bytes.size() - have);
            bytes.resize(have + n);
            more = n > 0;
        }
        return more;
    };
    // 4 KiB holds the headers of nearly every program; more while they run on.
    std::uint64_t want = 4096;
    for (;;) {
        const bool more = fill(want);
        if (const auto needed = bytesNeeded(bytes)) {
            fill(*needed);
            break;
        }
        if (!more || bytes.size() < want || want >= kReadLimit || want >= size ||
            exeinfo::read(bytes).status == ReadResult::Status::NotExecutable)
            break;
        want *= 2;
    }
    return exeinfo::read(bytes);
}

}  // namespace exeinfo
