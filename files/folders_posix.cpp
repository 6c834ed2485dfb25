// Private folders on POSIX systems (folders_win.cpp is the Windows half).
#include "files/folders.h"

#include <cerrno>
#include <vector>

#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace files {
namespace {

std::string withoutTrailingSlashes(std::string path)
{
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

bool exists(const std::string& path)
{
    struct stat st { };
    return ::stat(path.c_str(), &st) == 0;
}

std::string parentFolder(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    if (slash == 0)
        return "/";
    return path.substr(0, slash);
}

}  // namespace

bool isPrivateFolder(const std::string& folder)
{
    struct stat st { };
    if (::stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid())
        return false;
    if (st.st_mode & S_IWOTH)
        return false;
    if (!(st.st_mode & S_IWGRP))
        return true;
    // A group that can write it is only the user's own private group (one
    // of that name with no other members, as many systems give each user).
    const group* g = ::getgrgid(st.st_gid);
    const passwd* p = ::getpwuid(st.st_uid);
    return g && p && p->pw_gid == st.st_gid && (!g->gr_mem || !g->gr_mem[0]) &&
        std::string(g->gr_name) == p->pw_name;
}

std::string notPrivateReason(const std::string& folder)
{
    return "The folder \"" + folder +
        "\" belongs to another user or others can write it, so nothing is kept there";
}

bool makeFolders(const std::string& folder)
{
    std::vector<std::string> missing;
    for (std::string f = withoutTrailingSlashes(folder); !f.empty() && f != "/" && f != "." && !exists(f);
         f = parentFolder(f))
        missing.push_back(f);
    for (auto it = missing.rbegin(); it != missing.rend(); ++it)
        if (::mkdir(it->c_str(), 0700) != 0 && errno != EEXIST)
            return false;
    struct stat st { };
    if (::stat(folder.c_str(), &st) != 0)
        return false;
    if (!S_ISDIR(st.st_mode)) {
        errno = ENOTDIR;
        return false;
    }
    // Another user's folder, or one others can write: they could read
    // what is put there, or swap it for their own.
    if (!isPrivateFolder(folder)) {
        errno = EPERM;
        return false;
    }
    return true;
}

}  // namespace files
