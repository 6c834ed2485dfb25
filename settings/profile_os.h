// The system's half of the profile file (profile.cpp): profile_posix.cpp and
// profile_win.cpp.
#pragma once

#include <string>

namespace settings::profile {

// The reason a store gives when something that is neither a regular file nor
// a folder is in place of the settings file (a pipe, a device, a socket), in
// the system's words where it has some; empty for anything else.
std::string notRegularReason(const std::string& path);
// True when the existing file counts as read-only for this process.
bool isReadOnly(const std::string& path);

}  // namespace settings::profile
