// The Windows half of the system services (system.h): the process id, the
// working folder and the running mark. The end of the Windows session needs
// nothing here: Qt's Windows platform turns WM_QUERYENDSESSION into the
// session manager's commitDataRequest and WM_ENDSESSION into the
// application's quit, which the main window handles as it does the end of a
// Linux desktop session.
#include "files/utf16_win.h"
#include "platform/system.h"

#include <QObject>

#include <windows.h>

namespace platform {

std::int64_t processId()
{
    return static_cast<std::int64_t>(GetCurrentProcessId());
}

bool belongsToAnotherUser(const QString&)
{
    return false;
}

std::string currentFolder()
{
    // Paths are UTF-8 on Windows (settings/utf16_win.h), whatever the code page.
    const DWORD size = GetCurrentDirectoryW(0, nullptr);
    if (size == 0)
        return ".";
    std::wstring folder(size, L'\0');
    const DWORD length = GetCurrentDirectoryW(size, folder.data());
    if (length == 0 || length >= size)
        return ".";
    folder.resize(length);
    return files::win::toUtf8(folder);
}

void markRunning()
{
    // Windows keeps a running program's .exe from being replaced or removed,
    // so the installer and the uninstaller (packaging/windows/installer.nsi)
    // look for these mutexes first and ask the user to close the program.
    // The global name reaches every session (another user's running copy of
    // an installation for everyone); the session's own name is the one that
    // can always be made. The handles close when the process ends, however
    // it ends.
    static const HANDLE global = CreateMutexW(nullptr, FALSE, L"Global\\BunzoraRunning");
    static const HANDLE local = CreateMutexW(nullptr, FALSE, L"Local\\BunzoraRunning");
    Q_UNUSED(global);
    Q_UNUSED(local);
}

void whenSystemAsksToEnd(QObject* context, std::function<void()> then)
{
    // No signals on Windows; see above for the session's end.
    Q_UNUSED(context);
    Q_UNUSED(then);
}

}  // namespace platform
