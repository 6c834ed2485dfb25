// The drafts' calls to the system on POSIX systems (draft_win.cpp is the
// Windows half).
#include "draft_os.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace draft::os {

std::string join(const std::string& folder, std::string_view name)
{
    return folder + "/" + std::string(name);
}

std::vector<FileInFolder> filesIn(const std::string& folder)
{
    std::vector<FileInFolder> files;
    DIR* dir = ::opendir(folder.c_str());
    if (!dir)
        return files;
    while (const dirent* e = ::readdir(dir)) {
        const std::string name = e->d_name;
        struct stat st {};
        if (::fstatat(::dirfd(dir), e->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode))
            continue;
        files.push_back({name, std::int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec});
    }
    ::closedir(dir);
    return files;
}

void removeFile(const std::string& path)
{
    ::unlink(path.c_str());
}

std::int64_t processId()
{
    return ::getpid();
}

std::tm utcTime(std::int64_t seconds)
{
    const std::time_t t = static_cast<std::time_t>(seconds);
    std::tm utc{};
    ::gmtime_r(&t, &utc);
    return utc;
}

}  // namespace draft::os
