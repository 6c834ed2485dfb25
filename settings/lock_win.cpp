// The folder lock on Windows (lock_posix.cpp is the POSIX half). A folder
// cannot be locked itself, so the lock is an exclusive LockFileEx lock on a
// hidden file in it, ".bunzora.lock", tried again every 10 ms until the wait
// is over. The last writer to let go removes the file (see ~FolderLock). The
// lock goes with the handle: a program killed while it holds it lets it go.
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
    const auto deadline = std::chrono::steady_clock::now() + wait;
    HANDLE h = INVALID_HANDLE_VALUE;
    for (;;) {
        h = CreateFileW(lockFile.c_str(), GENERIC_READ | GENERIC_WRITE,
                        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_ALWAYS,
                        FILE_ATTRIBUTE_HIDDEN, nullptr);
        // A sharing violation: another program is removing the lock file
        // (below) this moment; the next try makes a new one.
        if (h != INVALID_HANDLE_VALUE || GetLastError() != ERROR_SHARING_VIOLATION ||
            std::chrono::steady_clock::now() >= deadline)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (h == INVALID_HANDLE_VALUE)
        return;  // a folder that takes no file: the write goes ahead unlocked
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
    lockFile_ = files::win::toUtf8(lockFile);
}

FolderLock::~FolderLock()
{
    if (handle_ == -1)
        return;
    CloseHandle(reinterpret_cast<HANDLE>(handle_));  // lets the lock go
    // The lock file goes too, so none stays in the user's folder, unless
    // another writer has it open (then the last of them removes it): only an
    // open that shares the file with no one succeeds, and it removes the file
    // as it closes. A writer that comes meanwhile meets a sharing violation
    // and tries again.
    const HANDLE last = CreateFileW(files::win::toWide(lockFile_).c_str(), DELETE, 0, nullptr, OPEN_EXISTING,
                                    FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (last != INVALID_HANDLE_VALUE)
        CloseHandle(last);
}

}  // namespace settings

#endif  // _WIN32
