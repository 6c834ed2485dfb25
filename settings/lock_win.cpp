// The folder lock on Windows (lock_posix.cpp is the POSIX half). A folder
// cannot be locked itself, so the lock is an exclusive LockFileEx lock on a
// hidden file in it, ".bunzora.lock", tried again every 10 ms until the wait
// is over. The file stays (a file deleted on close could not be opened by
// the next writer while the last handle to it is open). The lock goes with
// the handle: a program killed while it holds it lets it go.
#ifdef _WIN32

#include "files/utf16_win.h"
#include "settings/lock.h"

#include <windows.h>

#include <thread>

namespace settings {

FolderLock::FolderLock(const std::string& file, std::chrono::milliseconds wait)
{
    std::wstring folder = files::win::fullPath(files::win::toWide(file));
    const std::size_t sep = folder.find_last_of(L"\\/");
    folder = sep == std::wstring::npos ? L"." : folder.substr(0, sep);
    const std::wstring lockFile = folder + L"\\.bunzora.lock";
    const HANDLE h = CreateFileW(lockFile.c_str(), GENERIC_READ | GENERIC_WRITE,
                                 FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_ALWAYS,
                                 FILE_ATTRIBUTE_HIDDEN, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return;  // a folder that takes no file: the write goes ahead unlocked
    const auto deadline = std::chrono::steady_clock::now() + wait;
    for (;;) {
        OVERLAPPED at{};
        if (LockFileEx(h, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &at))
            break;
        const bool held = GetLastError() == ERROR_LOCK_VIOLATION || GetLastError() == ERROR_IO_PENDING;
        if (!held || std::chrono::steady_clock::now() >= deadline) {
            busy_ = held;
            CloseHandle(h);
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    handle_ = reinterpret_cast<long long>(h);
}

FolderLock::~FolderLock()
{
    if (handle_ != -1)
        CloseHandle(reinterpret_cast<HANDLE>(handle_));  // lets the lock go
}

}  // namespace settings

#endif  // _WIN32
