// The Windows half of the profile file (profile_os.h).
#include "settings/profile_os.h"
#include "settings/safefile.h"
#include "settings/utf16_win.h"

#include <windows.h>

namespace profile {

std::string notRegularReason(const std::string& path)
{
    // A device name (CON, NUL, COM1) in place of the file.
    const DWORD attributes = GetFileAttributesW(win::toWide(path).c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DEVICE))
        return safefile::kNotRegular;
    return {};
}

bool isReadOnly(const std::string& path)
{
    const DWORD attributes = GetFileAttributesW(win::toWide(path).c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY);
}

}  // namespace profile
