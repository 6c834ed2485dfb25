// The safe whole-file replace on Windows (safefile_posix.cpp is the POSIX half).
// Paths are UTF-8 and reach the system as UTF-16 through its wide functions.
//
// The usual way: the new bytes go to ".<name>.<16 hex digits>.tmp" in the
// same folder, are flushed (FlushFileBuffers), and replace the old file with
// ReplaceFileW, which keeps what Windows users expect a save to keep: the old
// file's attributes (hidden, archive...), its security descriptor (ACLs), its
// creation time and its alternate data streams. A file that does not exist
// yet gets its name with MoveFileExW(MOVEFILE_REPLACE_EXISTING |
// MOVEFILE_WRITE_THROUGH). Both take full paths (GetFullPathNameW): Wine
// refuses relative ones.
//
// A file with more than one name (a hard link), or in a folder that takes no
// new file, is written in place instead, after a whole copy of its old
// content is on disk beside it (or in the fallback folder, under a name that
// carries a digest of the file's full path), as on Linux; the copies earlier
// saves left are found, named and capped per file as there.
//
// A file that another program holds open without delete sharing cannot be
// replaced; the save then fails before anything changed, with a message that
// says so, and the temporary file is removed.
#ifdef _WIN32

#include "files/files.h"
#include "files/folders.h"
#include "files/safefile.h"
#include "files/utf16_win.h"

#include <windows.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <cwctype>
#include <random>
#include <string>
#include <vector>

namespace files::safe {
namespace {

// The fault injection of safefile.h's faults: every call below that the
// system can refuse first asks step(); a step chosen to fail sets the error
// and refuses.
long stepsTaken_ = 0;
long failAt_ = -1;
bool failOnward_ = false;
DWORD failWith_ = 0;

bool step()
{
    const long n = stepsTaken_++;
    if (n == failAt_ || (failOnward_ && failAt_ >= 0 && n > failAt_)) {
        SetLastError(failWith_);
        return false;
    }
    return true;
}

DWORD windowsErrorOf(int err)
{
    switch (err) {
    case ENOSPC:
        return ERROR_DISK_FULL;
    case EACCES:
    case EPERM:
        return ERROR_ACCESS_DENIED;
    case EBUSY:
        return ERROR_SHARING_VIOLATION;
    case ENOENT:
        return ERROR_PATH_NOT_FOUND;
    default:
        return ERROR_WRITE_FAULT;
    }
}

[[noreturn]] void fail(Failure::Stage stage, DWORD error, std::string backup = {})
{
    if (error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION || error == ERROR_USER_MAPPED_FILE)
        throw Failure(stage, files::Reason::InUse, files::win::errnoOf(error), {}, std::move(backup));
    throw Failure(stage, files::Reason::System, files::win::errnoOf(error), files::win::systemMessage(error),
                  std::move(backup));
}

[[noreturn]] void failNow(Failure::Stage stage, std::string backup = {})
{
    fail(stage, GetLastError(), std::move(backup));
}

std::wstring randomHex()
{
    std::random_device rd;
    std::mt19937_64 rng((static_cast<std::uint64_t>(rd()) << 32) ^ rd() ^
                        static_cast<std::uint64_t>(GetCurrentProcessId()) ^ GetTickCount64());
    wchar_t hex[17];
    std::swprintf(hex, 17, L"%016llx", static_cast<unsigned long long>(rng()));
    return hex;
}

// The folder part of a full path (up to its last separator) and the name.
std::wstring folderOf(const std::wstring& full)
{
    const std::size_t sep = full.find_last_of(L"\\/");
    return sep == std::wstring::npos ? L"." : full.substr(0, sep);
}

std::wstring nameOf(const std::wstring& full)
{
    const std::size_t sep = full.find_last_of(L"\\/");
    return sep == std::wstring::npos ? full : full.substr(sep + 1);
}

// A name for the files made from the target's name that fits the 255 UTF-16
// units of a name (with extra units more); a cut never splits a surrogate
// pair.
std::wstring cutName(std::wstring name, std::size_t extra = 0)
{
    const std::size_t room = 255 - 22 - extra;
    if (name.size() > room) {
        std::size_t end = room;
        if (end > 0 && name[end] >= 0xDC00 && name[end] <= 0xDFFF)
            --end;
        name.resize(end);
    }
    return name;
}

// The name a file's backups go under in the fallback folder, where the
// backups of every file meet: the file's name and a digest of its full
// path (letters compared without case, as Windows names them), so that one
// "Readme.txt"'s copies are never taken for another's.
std::wstring keyInFallback(const std::wstring& target)
{
    std::wstring folded = target;
    if (!folded.empty())
        CharLowerBuffW(folded.data(), static_cast<DWORD>(folded.size()));
    std::uint64_t h = 14695981039346656037ULL;
    for (const char c : files::win::toUtf8(folded)) {
        h ^= static_cast<unsigned char>(c);
        h *= 1099511628211ULL;
    }
    wchar_t hex[17];
    std::swprintf(hex, 17, L"%016llx", static_cast<unsigned long long>(h));
    return cutName(nameOf(target), 17) + L"." + hex;
}

// The backups of the file (cut, or its key in the fallback folder) in
// folder that earlier saves left: "<cut>.<16 hex digits>.bak", as UTF-8
// paths.
std::vector<std::string> backupsIn(const std::wstring& folder, const std::wstring& cut)
{
    std::vector<std::string> found;
    WIN32_FIND_DATAW entry{};
    const HANDLE find = FindFirstFileW((folder + L"\\" + cut + L".*.bak").c_str(), &entry);
    if (find == INVALID_HANDLE_VALUE)
        return found;
    do {
        const std::wstring name = entry.cFileName;
        if ((entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) || name.size() != cut.size() + 1 + 16 + 4 ||
            name.compare(0, cut.size() + 1, cut + L".") != 0)
            continue;
        bool hex = true;
        for (std::size_t i = cut.size() + 1; i < cut.size() + 17; ++i)
            hex = hex && std::iswxdigit(name[i]);
        if (hex && _wcsicmp(name.c_str() + cut.size() + 17, L".bak") == 0)
            found.push_back(files::win::toUtf8(folder + L"\\" + name));
    } while (FindNextFileW(find, &entry));
    FindClose(find);
    return found;
}

bool writeAll(HANDLE h, std::string_view data)
{
    return files::writeAll(h, data, -1, step);
}

// The whole content of a file open for reading, from its start.
bool readAll(HANDLE h, std::string& out)
{
    LARGE_INTEGER size{};
    LARGE_INTEGER start{};
    if (!GetFileSizeEx(h, &size) || !SetFilePointerEx(h, start, nullptr, FILE_BEGIN))
        return false;
    try {
        files::InputFile file(files::InputFile::Borrowed{reinterpret_cast<std::intptr_t>(h),
                                                         static_cast<std::uint64_t>(size.QuadPart)});
        out = files::readRest(file);
    } catch (const files::Failure& f) {
        SetLastError(f.reason == files::Reason::TooBig ? ERROR_NOT_ENOUGH_MEMORY : ERROR_READ_FAULT);
        return false;
    }
    return true;
}

Stamp stampOfPath(const std::wstring& path)
{
    files::win::Handle h(CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                     nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    return h.valid() ? stampOf(h.get()) : Stamp{};
}

// Writes data to a new file at path (which must not exist) and flushes it.
// False with the system's error set; a partial file is removed.
bool writeNewFile(const std::wstring& path, std::string_view data)
{
    if (!step())
        return false;
    files::win::Handle h(
        CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!h.valid())
        return false;
    if (!writeAll(h.get(), data) || !step() || !FlushFileBuffers(h.get())) {
        const DWORD error = GetLastError();
        h.close();
        DeleteFileW(path.c_str());
        SetLastError(error);
        return false;
    }
    if (!h.close()) {
        const DWORD error = GetLastError();
        DeleteFileW(path.c_str());
        SetLastError(error);
        return false;
    }
    return true;
}

// A whole copy of old under "<name>.<16 hex digits>.bak" in folder, written
// under a temporary name and renamed only once it is complete. Empty with the
// system's error set when it cannot be made there.
std::wstring makeBackupIn(const std::wstring& folder, const std::wstring& cut, std::string_view old)
{
    const std::wstring hex = randomHex();
    const std::wstring temporary = folder + L"\\." + cut + L"." + hex + L".tmp";
    const std::wstring backup = folder + L"\\" + cut + L"." + hex + L".bak";
    if (!writeNewFile(temporary, old))
        return {};
    if (!step() || !MoveFileExW(temporary.c_str(), backup.c_str(), MOVEFILE_WRITE_THROUGH)) {
        const DWORD error = GetLastError();
        DeleteFileW(temporary.c_str());
        SetLastError(error);
        return {};
    }
    return backup;
}

// Writes data over the target in place, after a whole copy of its old
// content is on disk. The new length is reserved first, so a full disk is
// found while the old content is still whole.
Stamp writeInPlace(const std::wstring& target, std::string_view data, const std::string& backupFolder)
{
    const std::wstring cut = cutName(nameOf(target));
    const std::wstring fallback =
        backupFolder.empty() ? std::wstring() : files::win::fullPath(files::win::toWide(backupFolder));
    std::vector<std::string> kept = backupsIn(folderOf(target), cut);
    if (kept.size() < kKeptBackups && !fallback.empty())
        kept = backupsIn(fallback, keyInFallback(target));
    if (kept.size() >= kKeptBackups) {
        throw tooManyBackups(std::move(kept));
    }

    // Read and write sharing only: another writer must not change the file
    // while its copy is made and it is rewritten.
    files::win::Handle h(CreateFileW(target.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                                     OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!h.valid())
        failNow(Failure::Stage::Create);

    std::string old;
    if (!readAll(h.get(), old))
        failNow(Failure::Stage::Create);

    std::wstring backup = makeBackupIn(folderOf(target), cut, old);
    if (backup.empty() && !fallback.empty()) {
        // Made with its parents: %LOCALAPPDATA%\Bunzora may not exist yet.
        if (files::makeFolders(backupFolder))
            backup = makeBackupIn(fallback, keyInFallback(target), old);
    }
    if (backup.empty()) {
        const DWORD error = GetLastError();
        throw Failure(Failure::Stage::Create, files::Reason::NoBackup, files::win::errnoOf(error),
                      files::win::systemMessage(error));
    }
    const std::string backupName = files::win::toUtf8(backup);

    LARGE_INTEGER length{};
    length.QuadPart = static_cast<LONGLONG>(std::max(data.size(), old.size()));
    LARGE_INTEGER start{};
    if (!step() || !SetFilePointerEx(h.get(), length, nullptr, FILE_BEGIN) || !SetEndOfFile(h.get()) ||
        !SetFilePointerEx(h.get(), start, nullptr, FILE_BEGIN)) {
        // Nothing but the length changed: put it back and drop the copy.
        const DWORD error = GetLastError();
        length.QuadPart = static_cast<LONGLONG>(old.size());
        if (SetFilePointerEx(h.get(), length, nullptr, FILE_BEGIN) && SetEndOfFile(h.get())) {
            DeleteFileW(backup.c_str());
            fail(Failure::Stage::Create, error);
        }
        fail(Failure::Stage::Write, error, backupName);
    }
    length.QuadPart = static_cast<LONGLONG>(data.size());
    if (!writeAll(h.get(), data) || !SetFilePointerEx(h.get(), length, nullptr, FILE_BEGIN) ||
        !SetEndOfFile(h.get()) || !step() || !FlushFileBuffers(h.get())) {
        // The old content and length back; once that is on disk the file is
        // as it was and the copy is not needed, else the copy is named.
        const DWORD error = GetLastError();
        LARGE_INTEGER oldLength{};
        oldLength.QuadPart = static_cast<LONGLONG>(old.size());
        if (SetFilePointerEx(h.get(), start, nullptr, FILE_BEGIN) && writeAll(h.get(), old) &&
            SetFilePointerEx(h.get(), oldLength, nullptr, FILE_BEGIN) && SetEndOfFile(h.get()) && step() &&
            FlushFileBuffers(h.get())) {
            DeleteFileW(backup.c_str());
            fail(Failure::Stage::Write, error);
        }
        SetFilePointerEx(h.get(), oldLength, nullptr, FILE_BEGIN);
        SetEndOfFile(h.get());
        fail(Failure::Stage::Write, error, backupName);
    }
    const Stamp stamp = stampOf(h.get());
    if (!h.close())
        failNow(Failure::Stage::Write, backupName);
    DeleteFileW(backup.c_str());
    return stamp;
}

// Writes data to a temporary file beside the target and puts it in the
// target's place.
Stamp replaceByRename(const std::wstring& target, const std::wstring& temporary, std::string_view data,
                      bool exists, DWORD oldAttributes)
{
    if (exists) {
        // Another program that holds the file without delete sharing stops
        // the replace; found here, before anything is written (Wine's
        // ReplaceFileW would leave a copy of its own behind).
        files::win::Handle probe(CreateFileW(target.c_str(), DELETE,
                                             FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                             OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
        if (!probe.valid())
            failNow(Failure::Stage::Create);
    }
    if (!writeNewFile(temporary, data))
        failNow(Failure::Stage::Create);
    const BOOL replaced = !step() ? FALSE
        : exists
        ? ReplaceFileW(target.c_str(), temporary.c_str(), nullptr, REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr,
                       nullptr)
        : MoveFileExW(temporary.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
    if (!replaced) {
        // ERROR_UNABLE_TO_MOVE_REPLACEMENT and ERROR_UNABLE_TO_REMOVE_REPLACED
        // leave the old file under its name; so does every other failure
        // before the swap. The new bytes are dropped.
        const DWORD error = GetLastError();
        DeleteFileW(temporary.c_str());
        fail(Failure::Stage::Create, error);
    }
    // ReplaceFileW carries the attributes over on Windows; Wine's does not.
    constexpr DWORD kCarried = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE |
        FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;
    if (exists) {
        const DWORD now = GetFileAttributesW(target.c_str());
        if (now != INVALID_FILE_ATTRIBUTES && (now & kCarried) != (oldAttributes & kCarried)) {
            const DWORD wanted = (now & ~kCarried & ~FILE_ATTRIBUTE_NORMAL) | (oldAttributes & kCarried);
            SetFileAttributesW(target.c_str(), wanted ? wanted : FILE_ATTRIBUTE_NORMAL);
        }
    }
    return stampOfPath(target);
}

}  // namespace

bool isReadOnly(const std::string& path, const struct stat&)
{
    const DWORD attributes = GetFileAttributesW(files::win::toWide(path).c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) &&
        !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

std::string resolveTarget(const std::string& path, bool /*ownLinksOnly*/)
{
    // ReplaceFileW and CreateFileW follow a symbolic link to the file it
    // names; the path itself is the file a save writes.
    return path;
}

namespace faults {
void failStep(long n, int err, bool onward)
{
    stepsTaken_ = 0;
    failAt_ = n;
    failOnward_ = onward;
    failWith_ = windowsErrorOf(err);
}
long stepsTaken()
{
    return stepsTaken_;
}
}  // namespace faults

Stamp replace(const std::string& path, std::string_view data, const Options& options)
{
    const std::wstring target = files::win::fullPath(files::win::toWide(path));
    WIN32_FILE_ATTRIBUTE_DATA attributes{};
    const bool exists = GetFileAttributesExW(target.c_str(), GetFileExInfoStandard, &attributes);
    if (!exists) {
        const DWORD error = GetLastError();
        if (error != ERROR_FILE_NOT_FOUND)
            fail(Failure::Stage::Create, error);
    } else if (attributes.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
        throw Failure(Failure::Stage::Create, files::Reason::Folder, EISDIR,
                      files::win::systemMessage(ERROR_DIRECTORY));
    } else if (attributes.dwFileAttributes & FILE_ATTRIBUTE_DEVICE) {
        throw Failure(Failure::Stage::Create, files::Reason::NotRegular, EINVAL, {});
    } else if (options.refuseReadOnly && (attributes.dwFileAttributes & FILE_ATTRIBUTE_READONLY)) {
        throw Failure(Failure::Stage::Create, files::Reason::ReadOnly, EACCES, {});
    }

    if (options.leftovers) {
        *options.leftovers = backupsIn(folderOf(target), cutName(nameOf(target)));
        if (!options.backupFolder.empty())
            for (std::string& b : backupsIn(files::win::fullPath(files::win::toWide(options.backupFolder)),
                                            keyInFallback(target)))
                options.leftovers->push_back(std::move(b));
        std::sort(options.leftovers->begin(), options.leftovers->end());
    }

    // A file with more than one name keeps them all only when written in
    // place.
    if (exists) {
        files::win::Handle h(CreateFileW(target.c_str(), 0,
                                         FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                         OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
        BY_HANDLE_FILE_INFORMATION info{};
        if (h.valid() && GetFileInformationByHandle(h.get(), &info) && info.nNumberOfLinks > 1) {
            h.close();
            return writeInPlace(target, data, options.backupFolder);
        }
    }

    const std::wstring folder = folderOf(target);
    const std::wstring temporary = folder + L"\\." + cutName(nameOf(target)) + L"." + randomHex() + L".tmp";
    // A folder that takes no new file: the file itself may still be written.
    {
        files::win::Handle probe(CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                             FILE_ATTRIBUTE_NORMAL, nullptr));
        if (!probe.valid()) {
            const DWORD error = GetLastError();
            if (exists && error == ERROR_ACCESS_DENIED)
                return writeInPlace(target, data, options.backupFolder);
            fail(Failure::Stage::Create, error);
        }
        probe.close();
        DeleteFileW(temporary.c_str());
    }
    return replaceByRename(target, temporary, data, exists, attributes.dwFileAttributes);
}

}  // namespace files::safe

#endif  // _WIN32
