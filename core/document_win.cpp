// The document's calls to the system on Windows (document_posix.cpp is the
// POSIX half): the checks before a save, and today's date. Paths are UTF-8
// and reach the system as UTF-16 through its wide functions, so Japanese
// folder and file names work whatever the system's code page.
#ifdef _WIN32

#include "core/document.h"
#include "files/utf16_win.h"

#include <windows.h>

namespace core {

std::optional<files::Reason> refusalBeforeSave(const std::string& path)
{
    const DWORD attributes = GetFileAttributesW(files::win::toWide(path).c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES)
        return std::nullopt;
    if (attributes & FILE_ATTRIBUTE_DIRECTORY)
        return files::Reason::Folder;
    if (attributes & FILE_ATTRIBUTE_DEVICE)
        return files::Reason::NotRegular;
    if (attributes & FILE_ATTRIBUTE_READONLY)
        return files::Reason::ReadOnly;
    return std::nullopt;
}

std::string todayText()
{
    SYSTEMTIME local{};
    GetLocalTime(&local);
    return dateText(local.wYear, local.wMonth, local.wDay);
}

}  // namespace core

#endif  // _WIN32
