// The Windows half of the system services (system.h): the process id and
// the working folder. The end of the Windows session needs nothing here: Qt's
// Windows platform turns WM_QUERYENDSESSION into the session manager's
// commitDataRequest and WM_ENDSESSION into the application's quit, which the
// main window handles as it does the end of a Linux desktop session.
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

void whenSystemAsksToEnd(QObject* context, std::function<void()> then)
{
    // No signals on Windows; see above for the session's end.
    Q_UNUSED(context);
    Q_UNUSED(then);
}

}  // namespace platform
