// The drafts' calls to the system on Windows (draft_posix.cpp is the POSIX
// half). Paths are UTF-8 and reach the system as UTF-16.
#ifdef _WIN32

#include "drafts/draft_os.h"
#include "files/utf16_win.h"

#include <windows.h>

#include <cstdint>

namespace drafts::os {

std::string join(const std::string& folder, std::string_view name)
{
    if (!folder.empty() && (folder.back() == '\\' || folder.back() == '/'))
        return folder + std::string(name);
    return folder + "\\" + std::string(name);
}

std::vector<FileInFolder> filesIn(const std::string& folder)
{
    std::vector<FileInFolder> files;
    WIN32_FIND_DATAW found;
    const HANDLE h = FindFirstFileW(files::win::toWide(join(folder, "*")).c_str(), &found);
    if (h == INVALID_HANDLE_VALUE)
        return files;
    do {
        // Folders, devices and links (reparse points) are not drafts.
        if (found.dwFileAttributes &
            (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE | FILE_ATTRIBUTE_REPARSE_POINT))
            continue;
        // 100 ns ticks since 1601-01-01.
        const std::uint64_t ticks =
            (std::uint64_t(found.ftLastWriteTime.dwHighDateTime) << 32) | found.ftLastWriteTime.dwLowDateTime;
        constexpr std::uint64_t kEpoch = 116444736000000000ULL;
        const std::int64_t since = ticks > kEpoch ? std::int64_t(ticks - kEpoch) : 0;
        files.push_back({files::win::toUtf8(found.cFileName), since * 100});
    } while (FindNextFileW(h, &found));
    FindClose(h);
    return files;
}

void removeFile(const std::string& path)
{
    DeleteFileW(files::win::toWide(path).c_str());
}

// A file open without FILE_SHARE_DELETE (a save's temporary file, a held
// lock) cannot be removed: the removal fails and the file stays.
void removeUnlessHeld(const std::string& path)
{
    const std::wstring wide = files::win::toWide(path);
    const DWORD attributes = GetFileAttributesW(wide.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES ||
        (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)))
        return;
    DeleteFileW(wide.c_str());
}

bool exists(const std::string& path)
{
    return GetFileAttributesW(files::win::toWide(path).c_str()) != INVALID_FILE_ATTRIBUTES ||
        GetLastError() != ERROR_FILE_NOT_FOUND;
}

std::intptr_t holdLock(const std::string& path)
{
    // Open for as long as the session runs, shared with no one who would
    // write or remove it.
    // Hidden, as the dot in its name hides it elsewhere; the system removes
    // it when the handle closes, at the session's end or when the process
    // dies (a held file cannot be removed by name on Windows).
    const HANDLE h = CreateFileW(
        files::win::toWide(path).c_str(), GENERIC_READ | GENERIC_WRITE | DELETE, FILE_SHARE_READ, nullptr,
        OPEN_ALWAYS, FILE_ATTRIBUTE_HIDDEN | FILE_FLAG_DELETE_ON_CLOSE | FILE_FLAG_OPEN_REPARSE_POINT,
        nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return -1;
    if (GetLastError() == ERROR_ALREADY_EXISTS) {
        // A lock file left by an earlier version keeps its attributes.
        FILE_BASIC_INFO info{};
        if (GetFileInformationByHandleEx(h, FileBasicInfo, &info, sizeof info)) {
            info.FileAttributes |= FILE_ATTRIBUTE_HIDDEN;
            SetFileInformationByHandle(h, FileBasicInfo, &info, sizeof info);
        }
    }
    return reinterpret_cast<std::intptr_t>(h);
}

void releaseLock(std::intptr_t lock)
{
    if (lock != -1)
        CloseHandle(reinterpret_cast<HANDLE>(lock));
}

bool lockHeld(const std::string& path)
{
    const HANDLE h = CreateFileW(files::win::toWide(path).c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                                 FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return GetLastError() == ERROR_SHARING_VIOLATION;
    CloseHandle(h);
    return false;
}

std::int64_t processId()
{
    return static_cast<std::int64_t>(GetCurrentProcessId());
}

std::tm utcTime(std::int64_t seconds)
{
    const std::time_t t = static_cast<std::time_t>(seconds);
    std::tm utc{};
    gmtime_s(&utc, &t);
    return utc;
}

}  // namespace drafts::os

#endif  // _WIN32
