// The profile (INI) file over bytes.
//
// The file is read whole and scanned a line at a time (no list of its lines is
// made, so a file of millions of empty lines costs no more than its bytes);
// each line keeps its own ending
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
//     and one pair of matching quotes around the value is stripped; the
//     value read ends at its first NUL byte;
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
// A write of one or more keys builds the whole new file and hands it to
// files::safe::replace, which puts it in place of the old one without destroying
// the old one first. Writes from several processes to the same folder take
// turns (a lock on the folder, lock.h), so none starts from a file that
// another is about to replace: the keys of one write stand together in the
// file, never mixed with those of another. A write gives up after kLockWait
// rather than keep the program waiting for a lock that another process does
// not let go.
#include "settings/profile.h"
#include "settings/profile_os.h"

#include "files/files.h"
#include "files/safefile.h"
#include "settings/lock.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <string>
#include <utility>

namespace settings::profile {

namespace {

bool isBlank(char c)
{
    return c == ' ' || c == '\t';
}

bool isLeadByte(unsigned char c)
{
    return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC);
}

std::string_view trim(std::string_view s)
{
    std::size_t b = 0;
    while (b < s.size() && isBlank(s[b]))
        ++b;
    std::size_t e = s.size();
    while (e > b && isBlank(s[e - 1]))
        --e;
    return s.substr(b, e - b);
}

char asciiLower(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// Names compare without regard to ASCII case, but the trail byte of a
// double-byte character is compared as it is: folding it would make two
// different characters equal (0x83 0x41 and 0x83 0x61 are two katakana).
bool namesEqual(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (isLeadByte(static_cast<unsigned char>(a[i])) && i + 1 < a.size()) {
            if (a[i] != b[i] || a[i + 1] != b[i + 1])
                return false;
            ++i;
            continue;
        }
        if (asciiLower(a[i]) != asciiLower(b[i]))
            return false;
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
        if (s[i] == ']')
            return i;
    }
    return std::string_view::npos;
}

// The lines of a text, one at a time, without a list of them in memory: a
// file of a hundred million short lines costs nothing more than its bytes.
struct Line {
    std::size_t start = 0;  // offset of the line in the text
    std::string_view text;  // without its ending
    std::string_view eol;   // "\r\n", "\n", "\r" or empty
    std::size_t end() const { return start + text.size() + eol.size(); }
};

class Lines {
public:
    explicit Lines(std::string_view data) : data_(data) { }
    bool next(Line& line)
    {
        const std::size_t n = data_.size();
        if (pos_ >= n)
            return false;
        std::size_t i = pos_;
        while (i < n && data_[i] != '\r' && data_[i] != '\n')
            ++i;
        std::size_t end = i;
        if (i < n)
            end = (data_[i] == '\r' && i + 1 < n && data_[i + 1] == '\n') ? i + 2 : i + 1;
        line = {pos_, data_.substr(pos_, i - pos_), data_.substr(i, end - i)};
        pos_ = end;
        return true;
    }

private:
    std::string_view data_;
    std::size_t pos_ = 0;
};

enum class Kind { Blank, Comment, Header, Key, Other };

struct Parsed {
    Kind kind;
    std::string_view name;   // section name or key, trimmed
    std::size_t valueStart;  // key lines: offset in the line just past '='
};

Parsed parseLine(std::string_view line)
{
    std::size_t b = 0;
    while (b < line.size() && isBlank(line[b]))
        ++b;
    if (b == line.size())
        return {Kind::Blank, {}, 0};
    if (line[b] == ';')
        return {Kind::Comment, {}, 0};
    if (line[b] == '[') {
        std::string_view rest = line.substr(b + 1);
        std::size_t close = findClosingBracket(rest);
        if (close != std::string_view::npos)
            return {Kind::Header, trim(rest.substr(0, close)), 0};
    }
    std::size_t eq = line.find('=');
    if (eq == std::string_view::npos)
        return {Kind::Other, {}, 0};
    return {Kind::Key, trim(line.substr(0, eq)), eq + 1};
}

std::string_view unquote(std::string_view v)
{
    v = trim(v);
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
        v = v.substr(1, v.size() - 2);
    return v;
}

// Where a key sits in the file: whether its section and the key were found,
// the key's line, and the line after which a new key would go (the last
// line of the section that is neither blank nor a comment).
struct Location {
    bool section = false;
    bool key = false;
    Line keyLine;
    std::size_t valueStart = 0;  // in keyLine.text
    Line insertAfter;
};

Location locate(std::string_view data, std::string_view section, std::string_view key)
{
    Location loc;
    section = trim(section);
    key = trim(key);
    Lines lines(data);
    Line l;
    while (lines.next(l)) {
        Parsed p = parseLine(l.text);
        if (!loc.section) {
            if (p.kind == Kind::Header && namesEqual(p.name, section)) {
                loc.section = true;
                loc.insertAfter = l;
            }
            continue;
        }
        if (p.kind == Kind::Header)
            break;  // end of the section
        if (p.kind == Kind::Key && namesEqual(p.name, key)) {
            loc.key = true;
            loc.keyLine = l;
            loc.valueStart = p.valueStart;
            return loc;
        }
        if (p.kind != Kind::Blank && p.kind != Kind::Comment)
            loc.insertAfter = l;
    }
    return loc;
}

[[noreturn]] void fail(const std::string& path, const std::string& reason)
{
    throw WriteError("Cannot write the settings file " + path + ": " + reason);
}

[[noreturn]] void failErrno(const std::string& path, int err)
{
    fail(path, std::strerror(err));
}

// The length of the longest start of s that is at most limit bytes and ends
// at a character boundary: a double-byte character whose two bytes do not
// both fit is left out whole, so a cut value never ends in a lone lead byte.
std::size_t cutPoint(std::string_view s, std::size_t limit)
{
    if (s.size() <= limit)
        return s.size();
    std::size_t i = 0;
    while (i < s.size()) {
        const std::size_t width = isLeadByte(static_cast<unsigned char>(s[i])) && i + 1 < s.size() ? 2 : 1;
        if (i + width > limit)
            break;
        i += width;
    }
    return i;
}

bool holdsLineBreakOrNul(std::string_view s)
{
    return s.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos;
}

// The value as it goes into the file: in double quotes when the read would
// otherwise trim its blanks or strip its own quotes.
std::string encodeValue(std::string_view v)
{
    bool quote = !v.empty() && (isBlank(v.front()) || isBlank(v.back()));
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
        quote = true;
    if (!quote)
        return std::string(v);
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

std::string_view firstLineEnding(std::string_view data)
{
    const std::size_t i = data.find_first_of("\r\n");
    if (i == std::string_view::npos)
        return "\r\n";
    if (data[i] == '\n')
        return "\n";
    return i + 1 < data.size() && data[i + 1] == '\n' ? std::string_view("\r\n") : std::string_view("\r");
}

std::string buildNewContent(std::string_view old, std::string_view section, std::string_view key,
                            std::string_view value)
{
    const std::string_view eol = firstLineEnding(old);
    const std::string encoded = encodeValue(value);
    const Location loc = locate(old, section, key);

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

    if (!loc.section) {
        out += old;
        if (!old.empty() && old.back() != '\r' && old.back() != '\n')
            out += eol;
        out += '[';
        out += section;
        out += ']';
        out += eol;
        newKeyLine();
        return out;
    }
    if (loc.key) {
        // Keep the key as spelled, the '=' and the blanks after it.
        const Line& l = loc.keyLine;
        std::size_t v = loc.valueStart;
        while (v < l.text.size() && isBlank(l.text[v]))
            ++v;
        out += old.substr(0, l.start + v);
        out += encoded;
        out += old.substr(l.start + l.text.size());
        return out;
    }
    const std::size_t at = loc.insertAfter.end();
    out += old.substr(0, at);
    if (loc.insertAfter.eol.empty())
        out += eol;  // the file's last line had no ending
    newKeyLine(at < old.size() && old[at] == '\n');
    out += old.substr(at);
    return out;
}

}  // namespace

// Makes bytes_ the file's content as it is now, reading it only when it is
// not the one read last. False with errno set when it cannot be read (ENOENT
// when it is missing). Anything but a regular file (a folder, a pipe, a
// device) counts as unreadable, and is never opened in a way that could
// hang the program.
bool File::refresh()
{
    try {
        files::InputFile file(path_);
        if (!(known_ && file.stamp() == stamp_)) {
            known_ = false;
            std::string().swap(bytes_);
            bytes_ = files::readRest(file);
            stamp_ = file.stamp();
            known_ = true;
        }
        return true;
    } catch (const files::Failure& f) {
        known_ = false;
        std::string().swap(bytes_);
        errno = f.error;
        return false;
    }
}

std::string File::readString(std::string_view section, std::string_view key, std::string_view def,
                             std::size_t bufferSize)
{
    const std::size_t limit = bufferSize == 0 ? 0 : bufferSize - 1;
    try {
        std::string_view result = def;
        if (refresh()) {
            const Location loc = locate(bytes_, section, key);
            if (loc.key) {
                result = unquote(loc.keyLine.text.substr(loc.valueStart));
                // The value ends at a NUL, as a string returned by the
                // system's profile functions does.
                result = result.substr(0, result.find('\0'));
            }
        }
        return std::string(result.substr(0, cutPoint(result, limit)));
    } catch (...) {
        try {
            return std::string(def.substr(0, cutPoint(def, limit)));
        } catch (...) {
            return {};
        }
    }
}

void File::writeString(std::string_view section, std::string_view key, std::string_view value)
{
    writeStrings(section, {{key, value}});
}

void File::writeStrings(std::string_view section, std::initializer_list<KeyValue> values)
{
    writeStrings(section, std::vector<KeyValue>(values));
}

void File::writeStrings(std::string_view section, const std::vector<KeyValue>& values)
{
    const std::string& path = path_;
    for (const KeyValue& kv : values) {
        if (holdsLineBreakOrNul(kv.value))
            fail(path, "the value holds a line break or a NUL byte");
        checkNames(path, section, kv.key);
    }

    // The lock goes on the folder of the file the replacement acts on (a
    // symbolic link's target).
    std::string target;
    try {
        target = files::safe::resolveTarget(path, options_.ownLinksOnly);
    } catch (const files::safe::Failure& f) {
        fail(path, f.what());
    }
    const FolderLock lock(target, kLockWait);
    if (lock.busy())
        fail(path, "another program keeps it locked");
    unguarded_ = lock.unguarded();
    const bool exists = refresh();
    // A file that exists but cannot be read is not overwritten: its other
    // lines would be lost.
    if (!exists && errno != ENOENT) {
        const int e = errno;
        if (const std::string why = notRegularReason(target); !why.empty())
            fail(path, why);
        failErrno(path, e);
    }
    // A rename would replace even a read-only file, so its write right is
    // checked first.
    if (exists && isReadOnly(target))
        failErrno(path, EACCES);

    std::string content;
    try {
        if (exists)
            content = bytes_;
        for (const KeyValue& kv : values)
            content = buildNewContent(content, section, kv.key, kv.value);
    } catch (const std::bad_alloc&) {
        failErrno(path, ENOMEM);
    }
    try {
        // A settings file the user may write in a folder that takes no new
        // file (an installed copy's folder) is written in place, after a
        // copy of it is kept in the backup folder.
        stamp_ = files::safe::replace(path, content, options_);
        bytes_ = std::move(content);
        known_ = stamp_.size >= 0;
    } catch (const files::safe::Failure& f) {
        known_ = false;
        std::string why = f.what();
        if (!f.backup.empty())
            why += "; its old content is kept in " + f.backup;
        fail(path, why);
    }
}

std::string readString(const std::string& path, std::string_view section, std::string_view key,
                       std::string_view def, std::size_t bufferSize)
{
    return File(path).readString(section, key, def, bufferSize);
}

void writeString(const std::string& path, std::string_view section, std::string_view key,
                 std::string_view value)
{
    File(path).writeString(section, key, value);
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

}  // namespace settings::profile
