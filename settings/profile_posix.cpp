// The POSIX half of the profile file (profile_os.h).
#include "files/safefile.h"
#include "settings/profile_os.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace settings::profile {

// What the system says when it is opened for writing (a pipe without a
// reader, a socket), or, when that open succeeds, the plain fact.
std::string notRegularReason(const std::string& path)
{
    struct stat kind { };
    if (::stat(path.c_str(), &kind) != 0 || S_ISREG(kind.st_mode) || S_ISDIR(kind.st_mode))
        return {};
    const int fd = ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd >= 0) {
        ::close(fd);
        return files::safe::kNotRegular;
    }
    std::string why = std::strerror(errno);
    struct stat st { };
    if (::stat(path.c_str(), &st) == 0 && S_ISFIFO(st.st_mode))
        why += " (it is a named pipe, not a regular file)";
    else if (::stat(path.c_str(), &st) == 0 && S_ISSOCK(st.st_mode))
        why += " (it is a socket, not a regular file)";
    return why;
}

bool isReadOnly(const std::string& path)
{
    struct stat st { };
    return ::stat(path.c_str(), &st) == 0 && files::safe::isReadOnly(path, st);
}

}  // namespace settings::profile
