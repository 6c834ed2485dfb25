// The document's file operations on Windows (document.cpp holds them for
// POSIX systems): a file open for reading, the checks before a save, and today's
// date. Paths are UTF-8 and reach the system as UTF-16 through its wide
// functions, so Japanese folder and file names work whatever the system's
// code page; the system's reasons come in its own words.
#ifdef _WIN32

#include "document.h"
#include "safefile.h"
#include "utf16_win.h"

#include <windows.h>

#include <algorithm>
#include <cstdint>

namespace core {
namespace {

[[noreturn]] void cannotOpen(Failure::Kind kind, const std::string& path, std::string_view why)
{
    throw Failure(kind, cannotOpenMessage(displayName(path), why));
}

}  // namespace

InputFile::InputFile(const std::string& path) : path_(path)
{
    const std::wstring wide = win::toWide(path);
    const DWORD attributes = GetFileAttributesW(wide.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        const DWORD error = GetLastError();
        if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND || error == ERROR_INVALID_NAME ||
            path.empty())
            cannotOpen(Failure::Kind::Missing, path, "The file does not exist");
        cannotOpen(Failure::Kind::CannotOpen, path, win::systemMessage(error));
    }
    if (attributes & FILE_ATTRIBUTE_DIRECTORY)
        cannotOpen(Failure::Kind::CannotOpen, path, "It is a folder");

    // Others may go on reading, writing and renaming the file meanwhile, as
    // the windows' open lets them.
    win::Handle file(CreateFileW(wide.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                 nullptr, OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
    if (!file.valid())
        cannotOpen(Failure::Kind::CannotOpen, path, win::systemMessage(GetLastError()));
    if (GetFileType(file.get()) != FILE_TYPE_DISK)
        cannotOpen(Failure::Kind::CannotOpen, path, "It is not a regular file");
    LARGE_INTEGER size{};
    if (!GetFileSizeEx(file.get(), &size))
        cannotOpen(Failure::Kind::CannotOpen, path, win::systemMessage(GetLastError()));
    size_ = static_cast<std::uint64_t>(size.QuadPart);
    handle_ = reinterpret_cast<std::intptr_t>(file.release());
}

InputFile::~InputFile()
{
    CloseHandle(reinterpret_cast<HANDLE>(handle_));
}

std::size_t InputFile::read(char* to, std::size_t n)
{
    const DWORD want = static_cast<DWORD>(std::min<std::size_t>(n, 1u << 30));
    DWORD got = 0;
    if (!ReadFile(reinterpret_cast<HANDLE>(handle_), to, want, &got, nullptr))
        cannotOpen(Failure::Kind::CannotOpen, path_, win::systemMessage(GetLastError()));
    return got;
}

const char* refusalBeforeSave(const std::string& path)
{
    const DWORD attributes = GetFileAttributesW(win::toWide(path).c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES)
        return nullptr;
    if (attributes & FILE_ATTRIBUTE_DIRECTORY)
        return "It is a folder";
    if (attributes & FILE_ATTRIBUTE_DEVICE)
        return safefile::kNotRegular;
    if (attributes & FILE_ATTRIBUTE_READONLY)
        return "The file is read-only";
    return nullptr;
}

std::string todayText()
{
    SYSTEMTIME local{};
    GetLocalTime(&local);
    return dateText(local.wYear, local.wMonth, local.wDay);
}

}  // namespace core

#endif  // _WIN32
