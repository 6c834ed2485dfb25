// The file layer on Windows (files_posix.cpp is the POSIX half). Paths are
// UTF-8 and reach the system as UTF-16 through its wide functions, so
// Japanese folder and file names work whatever the system's code page; the
// system's reasons come in its own words.
#ifdef _WIN32

#include "files/files.h"
#include "files/utf16_win.h"

#include <windows.h>

#include <sys/stat.h>

#include <algorithm>
#include <cstdint>

namespace files {
namespace {

// Piece by piece, as files.h says.
constexpr std::size_t kPiece = 1 << 16;

[[noreturn]] void refuse(Reason reason, DWORD error)
{
    throw Failure(reason, files::win::errnoOf(error),
                  reason == Reason::System ? files::win::systemMessage(error) : std::string());
}

// Converts a FILETIME to a Unix timespec: the ticks between 1601 and 1970 are taken off, then
// split into seconds and nanoseconds. For example, 15,000,000 ticks past 1970 give 1 s and
// 500,000,000 ns. Times before 1970 come out as zero.
timespec timeOf(const FILETIME& ft)
{
    // 100 ns ticks since 1601-01-01.
    const std::uint64_t ticks = (static_cast<std::uint64_t>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime;
    constexpr std::uint64_t kEpoch = 116444736000000000ULL;
    timespec t{};
    const std::uint64_t since = ticks > kEpoch ? ticks - kEpoch : 0;
    t.tv_sec = static_cast<time_t>(since / 10000000ULL);
    t.tv_nsec = static_cast<long>((since % 10000000ULL) * 100);
    return t;
}

}  // namespace

// The stat fields carry whole seconds only, so both nanosecond parts stay 0.
Stamp stampOf(const struct stat& st)
{
    Stamp s;
    s.device = st.st_dev;
    s.inode = st.st_ino;
    s.size = static_cast<off_t>(st.st_size);
    s.modified.tv_sec = st.st_mtime;
    s.changed.tv_sec = st.st_ctime;
    return s;
}

// When the handle cannot be queried, the default Stamp comes back, with size -1 and everything
// else zero.
Stamp stampOf(void* handle)
{
    BY_HANDLE_FILE_INFORMATION info{};
    Stamp s;
    if (!GetFileInformationByHandle(static_cast<HANDLE>(handle), &info))
        return s;
    s.device = static_cast<dev_t>(info.dwVolumeSerialNumber);
    // Only the low half of the file index is kept as the inode.
    s.inode = static_cast<ino_t>(info.nFileIndexLow);
    s.size = static_cast<off_t>((static_cast<std::uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow);
    s.modified = timeOf(info.ftLastWriteTime);
    // The change time is filled with the last write time as well, so the two always match here.
    s.changed = timeOf(info.ftLastWriteTime);
    return s;
}

// Checks run in the order files.h gives. An invalid name counts as Missing, like a missing file or
// folder. An empty path is reported as ERROR_FILE_NOT_FOUND.
InputFile::InputFile(const std::string& path)
{
    const std::wstring wide = files::win::toWide(path);
    const DWORD attributes = GetFileAttributesW(wide.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        const DWORD error = GetLastError();
        if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND || error == ERROR_INVALID_NAME ||
            path.empty())
            refuse(Reason::Missing, path.empty() ? ERROR_FILE_NOT_FOUND : error);
        refuse(Reason::System, error);
    }
    if (attributes & FILE_ATTRIBUTE_DIRECTORY)
        refuse(Reason::Folder, ERROR_DIRECTORY);

    // Others may go on reading, writing and renaming the file meanwhile, as
    // the windows' open lets them.
    constexpr DWORD kShared = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
    files::win::Handle file(CreateFileW(wide.c_str(), GENERIC_READ, kShared, nullptr, OPEN_EXISTING,
                                        FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
    if (!file.valid())
        refuse(Reason::System, GetLastError());
    // Anything that is not a disk file is refused here, after opening, because the attributes
    // alone do not show it.
    if (GetFileType(file.get()) != FILE_TYPE_DISK)
        refuse(Reason::NotRegular, ERROR_INVALID_FUNCTION);
    LARGE_INTEGER size{};
    if (!GetFileSizeEx(file.get(), &size))
        refuse(Reason::System, GetLastError());
    size_ = static_cast<std::uint64_t>(size.QuadPart);
    stamp_ = stampOf(file.get());
    // The handle passes to handle_ only once every check has passed.
    handle_ = reinterpret_cast<std::intptr_t>(file.release());
}

InputFile::~InputFile()
{
    if (owned_)
        CloseHandle(reinterpret_cast<HANDLE>(handle_));
}

std::size_t InputFile::read(char* to, std::size_t n)
{
    // The request is capped at 1 GiB so that it fits a DWORD. The caller loops for the rest, and a
    // result of 0 means the end of the file.
    const DWORD want = static_cast<DWORD>(std::min<std::size_t>(n, 1u << 30));
    DWORD got = 0;
    if (!ReadFile(reinterpret_cast<HANDLE>(handle_), to, want, &got, nullptr))
        refuse(Reason::System, GetLastError());
    return got;
}

bool writeAll(void* handle, std::string_view data, std::int64_t offset, bool (*step)())
{
    const HANDLE h = static_cast<HANDLE>(handle);
    // A given offset is applied once by moving the file pointer. The pieces then follow it in
    // order, so unlike pwrite, this leaves the file's position moved.
    if (offset >= 0) {
        LARGE_INTEGER at{};
        at.QuadPart = offset;
        if (!SetFilePointerEx(h, at, nullptr, FILE_BEGIN))
            return false;
    }
    while (!data.empty()) {
        if (step && !step())
            return false;
        const DWORD piece = static_cast<DWORD>(std::min(data.size(), kPiece));
        DWORD put = 0;
        if (!WriteFile(h, data.data(), piece, &put, nullptr))
            return false;
        // A write that takes nothing is reported as a full disk, as files.h says.
        if (put == 0) {
            SetLastError(ERROR_DISK_FULL);
            return false;
        }
        data.remove_prefix(put);
    }
    return true;
}

}  // namespace files

#endif  // _WIN32
