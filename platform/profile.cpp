// The profile (INI) file over bytes.
//
// The file is read whole and cut into lines; each line keeps its own ending
// (CR LF, LF, CR alone, or none for a last line without one), so a write can
// put every line it does not change back byte for byte. A line is:
//   - blank: only spaces and tabs;
//   - a comment: its first non-blank byte is ';';
//   - a section header: its first non-blank byte is '[' and a closing ']'
//     follows, found with Shift-JIS lead bytes taking the next byte, so a
//     double-byte character whose trail byte is ']' does not end the name;
//     whatever follows the ']' is ignored;
//   - a key line: anything else holding '='; the key is the text before the
//     first '=', the value the text after it, both trimmed of spaces and tabs,
//     and one pair of matching quotes around the value is stripped;
//   - anything else is kept but means nothing.
// Lines before the first header belong to no section. When a section or key
// appears twice, the first one counts, for reads and writes alike.
//
// A new key goes right after the last line of its section that is neither
// blank nor a comment (the header itself when there is none), so blank lines
// and comments closing a section stay in front of the next header. A missing
// section is appended at the end of the file. New lines take the line ending
// of the file's first line (CR LF for a new file or a file without one),
// except that a lone CR before an empty line ended by a lone LF is written as
// CR LF, so the two do not read back as one line break.
//
// A write builds the whole new file, writes it to a temporary file in the same
// folder, flushes it to disk and renames it over the old one; on any failure
// the temporary file is removed and the old file stays as it was. Writes from
// several processes to the same folder take turns (a lock on the folder), so
// none starts from a file that another is about to replace.
#include "profile.h"

#include "safefile.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <optional>
#include <random>
#include <utility>
#include <vector>

namespace profile {

namespace {

bool isBlank(char c) { return c == ' ' || c == '\t'; }

bool isLeadByte(unsigned char c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }

std::string_view trim(std::string_view s)
{
    std::size_t b = 0;
    while (b < s.size() && isBlank(s[b])) ++b;
    std::size_t e = s.size();
    while (e > b && isBlank(s[e - 1])) --e;
    return s.substr(b, e - b);
}

char asciiLower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// Names compare without regard to ASCII case, but the trail byte of a
// double-byte character is compared as it is: folding it would make two
// different characters equal (0x83 0x41 and 0x83 0x61 are two katakana).
bool namesEqual(std::string_view a, std::string_view b)
{
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (isLeadByte(static_cast<unsigned char>(a[i])) && i + 1 < a.size()) {
            if (a[i] != b[i] || a[i + 1] != b[i + 1]) return false;
            ++i;
            continue;
        }
        if (asciiLower(a[i]) != asciiLower(b[i])) return false;
    }
    return true;
}

// Position of the first ']' in s that is not the trail byte of a double-byte
// character, or npos.
std::size_t findClosingBracket(std::string_view s)
{
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (isLeadByte(static_cast<unsigned char>(s[i]))) {
            ++i;  // the trail byte, whatever it is
            continue;
        }
        if (s[i] == ']') return i;
    }
    return std::string_view::npos;
}

struct Line {
    std::string_view text;  // without its ending
    std::string_view eol;   // "\r\n", "\n", "\r" or empty
};

std::vector<Line> splitLines(std::string_view data)
{
    std::vector<Line> lines;
    std::size_t start = 0;
    const std::size_t n = data.size();
    while (start < n) {
        std::size_t i = start;
        while (i < n && data[i] != '\r' && data[i] != '\n') ++i;
        std::size_t end = i;
        if (i < n) end = (data[i] == '\r' && i + 1 < n && data[i + 1] == '\n') ? i + 2 : i + 1;
        lines.push_back({data.substr(start, i - start), data.substr(i, end - i)});
        start = end;
    }
    return lines;
}

enum class Kind { Blank, Comment, Header, Key, Other };

struct Parsed {
    Kind kind;
    std::string_view name;   // section name or key, trimmed
    std::size_t valueStart;  // key lines: offset in the line just past '='
};

Parsed parseLine(std::string_view line)
{
    std::size_t b = 0;
    while (b < line.size() && isBlank(line[b])) ++b;
    if (b == line.size()) return {Kind::Blank, {}, 0};
    if (line[b] == ';') return {Kind::Comment, {}, 0};
    if (line[b] == '[') {
        std::string_view rest = line.substr(b + 1);
        std::size_t close = findClosingBracket(rest);
        if (close != std::string_view::npos) return {Kind::Header, trim(rest.substr(0, close)), 0};
    }
    std::size_t eq = line.find('=');
    if (eq == std::string_view::npos) return {Kind::Other, {}, 0};
    return {Kind::Key, trim(line.substr(0, eq)), eq + 1};
}

std::string_view unquote(std::string_view v)
{
    v = trim(v);
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
        v = v.substr(1, v.size() - 2);
    return v;
}

// Where a key sits in the file: the line of its section header (npos when the
// section is missing), the key line (npos when the key is missing) and the
// line after which a new key would go.
struct Location {
    std::size_t header = std::string_view::npos;
    std::size_t keyLine = std::string_view::npos;
    std::size_t insertAfter = std::string_view::npos;
    std::size_t valueStart = 0;
};

Location locate(const std::vector<Line>& lines, std::string_view section, std::string_view key)
{
    Location loc;
    section = trim(section);
    key = trim(key);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        Parsed p = parseLine(lines[i].text);
        if (loc.header == std::string_view::npos) {
            if (p.kind == Kind::Header && namesEqual(p.name, section)) {
                loc.header = i;
                loc.insertAfter = i;
            }
            continue;
        }
        if (p.kind == Kind::Header) break;  // end of the section
        if (p.kind == Kind::Key && namesEqual(p.name, key)) {
            loc.keyLine = i;
            loc.valueStart = p.valueStart;
            return loc;
        }
        if (p.kind != Kind::Blank && p.kind != Kind::Comment) loc.insertAfter = i;
    }
    return loc;
}

// Reads the whole file. nullopt with errno set when it cannot be read; a
// missing file reads as nullopt with errno ENOENT. Anything but a regular
// file (a folder, a pipe, a device) counts as unreadable; opening without
// blocking keeps a pipe in place of the file from hanging the program.
std::optional<std::string> readWhole(const std::string& path, struct stat* info = nullptr)
{
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return std::nullopt;
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        int e = errno;
        ::close(fd);
        errno = e;
        return std::nullopt;
    }
    if (!S_ISREG(st.st_mode)) {
        ::close(fd);
        errno = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
        return std::nullopt;
    }
    if (info) *info = st;
    std::string data;
    try {
        data.reserve(static_cast<std::size_t>(st.st_size));
        char buf[65536];
        for (;;) {
            ssize_t got = ::read(fd, buf, sizeof buf);
            if (got < 0) {
                if (errno == EINTR) continue;
                int e = errno;
                ::close(fd);
                errno = e;
                return std::nullopt;
            }
            if (got == 0) break;
            data.append(buf, static_cast<std::size_t>(got));
        }
    } catch (...) {
        ::close(fd);
        errno = ENOMEM;
        return std::nullopt;
    }
    ::close(fd);
    return data;
}

// Holds an exclusive lock on a folder for as long as it lives. A write reads
// the file, changes it and renames a new file over it; two writers in two
// processes at once would each start from the same old file, and the rename
// that came last would bring back the value the other had just written. The
// lock makes every write to a profile file in that folder wait for the one
// under way. The file itself cannot carry the lock, since each write puts a
// new file in its place. Where the folder cannot be opened or locked, the
// write goes ahead without it.
class FolderLock {
public:
    explicit FolderLock(const std::filesystem::path& file)
    {
        const std::filesystem::path dir = file.parent_path().empty() ? "." : file.parent_path();
        fd_ = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd_ < 0)
            return;
        while (::flock(fd_, LOCK_EX) != 0) {
            if (errno != EINTR) {
                ::close(fd_);
                fd_ = -1;
                return;
            }
        }
    }
    ~FolderLock()
    {
        if (fd_ >= 0)
            ::close(fd_);  // releases the lock
    }
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

private:
    int fd_ = -1;
};

[[noreturn]] void fail(const std::string& path, const std::string& reason)
{
    throw WriteError("Cannot write the settings file " + path + ": " + reason);
}

[[noreturn]] void failErrno(const std::string& path, int err) { fail(path, std::strerror(err)); }

bool holdsLineBreakOrNul(std::string_view s)
{
    return s.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos;
}

// The value as it goes into the file: in double quotes when the read would
// otherwise trim its blanks or strip its own quotes.
std::string encodeValue(std::string_view v)
{
    bool quote = !v.empty() && (isBlank(v.front()) || isBlank(v.back()));
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front()) quote = true;
    if (!quote) return std::string(v);
    std::string out;
    out.reserve(v.size() + 2);
    out += '"';
    out += v;
    out += '"';
    return out;
}

// Names that would not read back as themselves, or would change the meaning of
// other lines (a key starting with '[' would open a section).
void checkNames(const std::string& path, std::string_view section, std::string_view key)
{
    if (holdsLineBreakOrNul(section) || holdsLineBreakOrNul(key))
        fail(path, "a section or key name holds a line break or a NUL byte");
    // The header written for it must close at its own ']': a ']' inside the
    // name, or a last lead byte taking the ']', would not.
    if (findClosingBracket(std::string(section) + "]") != section.size())
        fail(path, "the section name cannot stand in the file");
    std::string_view k = trim(key);
    if (key.find('=') != std::string_view::npos || (!k.empty() && (k.front() == '[' || k.front() == ';')))
        fail(path, "the key name cannot stand in the file");
}

std::string buildNewContent(std::string_view old, std::string_view section, std::string_view key,
                            std::string_view value)
{
    const std::vector<Line> lines = splitLines(old);
    std::string_view eol = "\r\n";
    for (const Line& l : lines) {
        if (!l.eol.empty()) {
            eol = l.eol;
            break;
        }
    }
    const std::string encoded = encodeValue(value);
    const Location loc = locate(lines, section, key);

    std::string out;
    out.reserve(old.size() + section.size() + key.size() + encoded.size() + 16);
    // nextStartsWithLF: the line written after the new one is an empty line
    // ended by a lone LF. A lone CR ending the new line would join that LF
    // into one CR LF break, and the empty line would be gone.
    auto newKeyLine = [&](bool nextStartsWithLF = false) {
        out += key;
        out += '=';
        out += encoded;
        out += (eol == "\r" && nextStartsWithLF) ? std::string_view("\r\n") : eol;
    };

    if (loc.header == std::string_view::npos) {
        out += old;
        if (!old.empty() && old.back() != '\r' && old.back() != '\n') out += eol;
        out += '[';
        out += section;
        out += ']';
        out += eol;
        newKeyLine();
        return out;
    }
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const Line& l = lines[i];
        if (i == loc.keyLine) {
            // Keep the key as spelled, the '=' and the blanks after it.
            std::size_t v = loc.valueStart;
            while (v < l.text.size() && isBlank(l.text[v])) ++v;
            out += l.text.substr(0, v);
            out += encoded;
            out += l.eol;
            continue;
        }
        out += l.text;
        out += l.eol;
        if (loc.keyLine == std::string_view::npos && i == loc.insertAfter) {
            if (l.eol.empty()) out += eol;  // the file's last line had no ending
            newKeyLine(i + 1 < lines.size() && lines[i + 1].text.empty() && lines[i + 1].eol == "\n");
        }
    }
    return out;
}

}  // namespace

std::string readString(const std::string& path, std::string_view section, std::string_view key,
                       std::string_view def, std::size_t bufferSize)
{
    const std::size_t limit = bufferSize == 0 ? 0 : bufferSize - 1;
    try {
        std::string_view result = def;
        std::optional<std::string> data = readWhole(path);
        std::vector<Line> lines;
        if (data) {
            lines = splitLines(*data);
            Location loc = locate(lines, section, key);
            if (loc.keyLine != std::string_view::npos)
                result = unquote(lines[loc.keyLine].text.substr(loc.valueStart));
        }
        return std::string(result.substr(0, limit));
    } catch (...) {
        try {
            return std::string(def.substr(0, limit));
        } catch (...) {
            return {};
        }
    }
}

void writeString(const std::string& path, std::string_view section, std::string_view key,
                 std::string_view value)
{
    if (holdsLineBreakOrNul(value)) fail(path, "the value holds a line break or a NUL byte");
    checkNames(path, section, key);

    // Read the file the replacement will act on (a symbolic link's target).
    std::error_code ec;
    std::string target = path;
    if (std::filesystem::is_symlink(target, ec))
        target = std::filesystem::weakly_canonical(target, ec).string();

    const FolderLock lock(target);
    struct stat st {};
    std::string old;
    bool exists = false;
    if (std::optional<std::string> data = readWhole(target, &st)) {
        old = std::move(*data);
        exists = true;
    } else if (errno != ENOENT) {
        // A file that exists but cannot be read is not overwritten: its other
        // lines would be lost.
        failErrno(path, errno);
    }
    // A rename would replace even a read-only file, so its write right is
    // checked first.
    if (exists && safefile::isReadOnly(target, st))
        failErrno(path, EACCES);

    std::string content;
    try {
        content = buildNewContent(old, section, key, value);
    } catch (const std::bad_alloc&) {
        failErrno(path, ENOMEM);
    }
    try {
        safefile::replace(path, content);
    } catch (const safefile::Failure& f) {
        failErrno(path, f.error);
    }
}

std::string settingsPathFor(std::string_view executablePath)
{
    const std::size_t sep = executablePath.find_last_of("\\/:");
    const std::size_t dot = executablePath.rfind('.');
    std::string out;
    if (dot != std::string_view::npos && (sep == std::string_view::npos || dot > sep))
        out = executablePath.substr(0, dot);
    else
        out = executablePath;
    out += ".ini";
    return out;
}

}  // namespace profile
