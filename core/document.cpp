#include "document.h"

#include "large_buffer.h"
#include "safefile.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <new>

#ifndef _WIN32  // document_win.cpp reads, saves and dates on Windows
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace core {
namespace {

// The length of the well-formed UTF-8 sequence at the start of s (no overlong
// forms, no surrogates, nothing above U+10FFFF), or 0 when there is none.
std::size_t utf8SequenceAt(std::string_view s)
{
    const auto* p = reinterpret_cast<const unsigned char*>(s.data());
    const unsigned b = p[0];
    if (b < 0x80)
        return 1;
    std::size_t length;
    unsigned lo = 0x80, hi = 0xBF;  // the range of the second byte
    if (b >= 0xC2 && b <= 0xDF)
        length = 2;
    else if (b >= 0xE0 && b <= 0xEF) {
        length = 3;
        if (b == 0xE0)
            lo = 0xA0;
        else if (b == 0xED)
            hi = 0x9F;
    } else if (b >= 0xF0 && b <= 0xF4) {
        length = 4;
        if (b == 0xF0)
            lo = 0x90;
        else if (b == 0xF4)
            hi = 0x8F;
    } else
        return 0;
    if (s.size() < length)
        return 0;
    for (std::size_t k = 1; k < length; ++k) {
        const unsigned c = p[k];
        if (c < (k == 1 ? lo : 0x80) || c > (k == 1 ? hi : 0xBF))
            return 0;
    }
    return length;
}

[[noreturn]] void cannotOpen(Failure::Kind kind, const std::string& path, std::string_view why)
{
    throw Failure(kind, cannotOpenMessage(displayName(path), why));
}

#ifndef _WIN32
std::string_view reasonOf(int error)
{
    return std::strerror(error);
}

// Closes a file descriptor when it goes out of scope.
struct FileDescriptor {
    int fd;
    ~FileDescriptor()
    {
        if (fd >= 0)
            ::close(fd);
    }
};
#endif

}  // namespace

std::string displayName(std::string_view nativePath)
{
    std::string name;
    name.reserve(nativePath.size());
    while (!nativePath.empty()) {
        if (const std::size_t n = utf8SequenceAt(nativePath)) {
            name.append(nativePath.substr(0, n));
            nativePath.remove_prefix(n);
            continue;
        }
        char escaped[5];
        std::snprintf(escaped, sizeof escaped, "\\x%02X", static_cast<unsigned char>(nativePath[0]));
        name += escaped;
        nativePath.remove_prefix(1);
    }
    return name;
}

// ---- message texts ------------------------------------------------------------

std::string cannotOpenMessage(std::string_view name, std::string_view why)
{
    return "Cannot open file \"" + std::string(name) + "\". " + std::string(why);
}

std::string cannotCreateMessage(std::string_view name, std::string_view why)
{
    return "Cannot create file \"" + std::string(name) + "\". " + std::string(why);
}

std::string writeErrorMessage(std::string_view name, std::string_view why, std::string_view backupName)
{
    std::string message = "Write error on file \"" + std::string(name) + "\". " + std::string(why);
    if (!backupName.empty())
        message += ". Its old content is kept in \"" + std::string(backupName) + "\"";
    return message;
}

std::string listIndexMessage(int index)
{
    return "List index out of bounds (" + std::to_string(index) + ")";
}

std::string notSignedMessage(std::string_view name)
{
    return std::string(name) + "\nはBunzoraで作成されたものではありません。";
}

std::string errorBoxText(std::string message)
{
    if (!message.empty() && static_cast<unsigned char>(message.back()) > '.')
        message += '.';
    return message;
}

// ---- open ----------------------------------------------------------------------

#ifndef _WIN32
InputFile::InputFile(const std::string& path) : path_(path)
{
    struct stat st { };
    if (::stat(path.c_str(), &st) != 0) {
        // A name that leads nowhere; anything else (a link that loops, a
        // folder that cannot be searched, a name too long) is the system's
        // own reason.
        if (errno == ENOENT || errno == ENOTDIR || path.empty())
            cannotOpen(Failure::Kind::Missing, path, "The file does not exist");
        cannotOpen(Failure::Kind::CannotOpen, path, reasonOf(errno));
    }
    if (S_ISDIR(st.st_mode))
        cannotOpen(Failure::Kind::CannotOpen, path, "It is a folder");
    if (!S_ISREG(st.st_mode))
        cannotOpen(Failure::Kind::CannotOpen, path, "It is not a regular file");

    FileDescriptor file{::open(path.c_str(), O_RDONLY | O_CLOEXEC)};
    if (file.fd < 0)
        cannotOpen(Failure::Kind::CannotOpen, path, reasonOf(errno));
    if (::fstat(file.fd, &st) != 0)
        cannotOpen(Failure::Kind::CannotOpen, path, reasonOf(errno));
    size_ = static_cast<std::uint64_t>(st.st_size);
    handle_ = file.fd;
    file.fd = -1;
}

InputFile::~InputFile()
{
    ::close(static_cast<int>(handle_));
}

std::size_t InputFile::read(char* to, std::size_t n)
{
    for (;;) {
        const ssize_t got = ::read(static_cast<int>(handle_), to, n);
        if (got >= 0)
            return static_cast<std::size_t>(got);
        if (errno != EINTR)
            cannotOpen(Failure::Kind::CannotOpen, path_, reasonOf(errno));
    }
}
#endif

std::string readWholeFile(const std::string& path)
{
    InputFile file(path);
    std::string bytes;
    std::size_t done = 0;
    try {
        if (file.size() > bytes.max_size())
            throw std::length_error("too big");
        bytes.resize(static_cast<std::size_t>(file.size()));
        for (;;) {
            if (done == bytes.size())  // the file may have grown while it was read
                bytes.resize(done + 65536);
            const std::size_t n = file.read(bytes.data() + done, bytes.size() - done);
            if (n == 0)
                break;
            done += n;
        }
    } catch (const std::bad_alloc&) {
        cannotOpen(Failure::Kind::CannotOpen, path, "The file is too big to be read into memory");
    } catch (const std::length_error&) {
        cannotOpen(Failure::Kind::CannotOpen, path, "The file is too big to be read into memory");
    }
    bytes.resize(done);
    return bytes;
}

Document documentOf(readme::ReadResult&& result, std::string_view name)
{
    switch (result.status) {
    case readme::ReadResult::Status::NoLine:
        throw Failure(Failure::Kind::NoLine, listIndexMessage(result.index));
    case readme::ReadResult::Status::TooShort:
        throw Failure(Failure::Kind::TooShort, listIndexMessage(result.index));
    case readme::ReadResult::Status::NotSigned:
        throw Failure(Failure::Kind::NotSigned, notSignedMessage(name));
    case readme::ReadResult::Status::Ok:
        break;
    }
    return {std::move(result.values), std::move(result.explanation)};
}

Document openReadme(const std::string& path)
{
    return documentOf(readme::read(readWholeFile(path)), displayName(path));
}

// ---- create ----------------------------------------------------------------------

std::string createReadme(const readme::FieldValues& values, std::string& explanation)
{
    explanation.append(readme::signatureAppendix(explanation));
    return readme::compose(values, explanation);
}

ReadmeText::ReadmeText(const readme::FieldValues& values, std::size_t room)
    : text_(readme::compose(values, {})), explanationStart_(text_.size())
{
    // The header lines and the separator line are what Compose writes before
    // the explanation; the explanation and the signature step's few bytes follow.
    base::reserveLarge(text_, text_.size() + room + 128);
    base::prefault(text_.data() + text_.size(), room);
}

std::string ReadmeText::finish() &&
{
    const std::string_view appendix =
        readme::signatureAppendix(std::string_view(text_).substr(explanationStart_));
    text_.append(appendix);
    return std::move(text_);
}

// ---- save ------------------------------------------------------------------------

#ifndef _WIN32
const char* refusalBeforeSave(const std::string& path)
{
    struct stat st { };
    if (::stat(path.c_str(), &st) != 0)
        return nullptr;
    if (S_ISDIR(st.st_mode))
        return "It is a folder";
    if (!S_ISREG(st.st_mode))
        return safefile::kNotRegular;
    if (safefile::isReadOnly(path, st))
        return "The file is read-only";
    return nullptr;
}
#endif

void saveFile(const std::string& path, std::string_view bytes, const std::string& backupFolder)
{
    const std::string name = displayName(path);
    if (const char* reason = refusalBeforeSave(path))
        throw Failure(Failure::Kind::CannotCreate, cannotCreateMessage(name, reason));
    try {
        // A writable file in a folder that takes no new file is written in
        // place after a whole copy of its old content, so it can still be saved.
        safefile::replace(path, bytes, safefile::Options{backupFolder});
    } catch (const safefile::Failure& f) {
        if (f.stage == safefile::Failure::Stage::Create)
            throw Failure(Failure::Kind::CannotCreate, cannotCreateMessage(name, f.what()));
        throw Failure(Failure::Kind::CannotWrite,
                      writeErrorMessage(name, f.what(), f.backup.empty() ? std::string() : displayName(f.backup)),
                      f.backup);
    }
}

// ---- the date ----------------------------------------------------------------------

std::string dateText(int year, int month, int day)
{
    char text[32];
    std::snprintf(text, sizeof text, "%04d/%02d/%02d", year, month, day);
    return text;
}

#ifndef _WIN32
std::string todayText()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    ::localtime_r(&now, &local);
    return dateText(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
}
#endif

}  // namespace core
