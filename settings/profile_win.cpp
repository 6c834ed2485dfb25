// The Windows half of the profile file (profile_os.h).
#include "files/safefile.h"
#include "files/utf16_win.h"
#include "settings/profile_os.h"

#include <windows.h>

namespace settings::profile {

std::string notRegularReason(const std::string& path)
{
    // A device name (CON, NUL, COM1) in place of the file.
    const DWORD attributes = GetFileAttributesW(files::win::toWide(path).c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DEVICE))
        return files::safe::kNotRegular;
    return {};
}

bool isReadOnly(const std::string& path)
{
    const DWORD attributes = GetFileAttributesW(files::win::toWide(path).c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY);
}

}  // namespace settings::profile
