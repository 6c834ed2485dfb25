// Where the program keeps its settings and state on POSIX systems
// (location_win.cpp is the Windows half).
#include "settings/location.h"

#include "files/folders.h"
#include "settings/profile.h"

#include <cerrno>
#include <cstdlib>
#include <vector>

#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace settings::location {
namespace {

std::string variable(const char* name)
{
    const char* value = std::getenv(name);
    return value ? value : "";
}

// A base folder of the XDG rules: the variable when it holds an absolute
// path, otherwise the default under the home folder.
std::string baseFolder(const std::string& variable, const std::string& home, const char* fallback)
{
    if (!variable.empty() && variable.front() == '/')
        return variable;
    return home + fallback;
}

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

// Folders where the system keeps its programs: a copy there is installed,
// whatever else is beside it.
bool isSystemProgramFolder(const std::string& folder)
{
    for (const char* system : {"/bin", "/sbin", "/usr/bin", "/usr/sbin", "/usr/local/bin", "/usr/local/sbin",
                               "/usr/games", "/usr/local/games"})
        if (folder == system)
            return true;
    return false;
}

// Whether the program in folder is an installed copy: the installer's mark
// beside it, the system layout (<prefix>/bin with the guide in
// <prefix>/share/bunzora/), or a system folder of programs.
bool isInstalled(const std::string& folder)
{
    return exists(folder + "/installed") || exists(folder + "/../share/bunzora/guide.html") ||
        isSystemProgramFolder(withoutTrailingSlashes(folder));
}

// Whether the program's folder is a copy of the user's own that keeps its
// settings and state beside the program (see location.h): one this user
// owns and nobody else can write. In a folder others can write (a shared
// folder, mode 1777) another user could plant the settings file, or take
// the drafts folder's name, before this user does. Root may write every
// folder, and so keeps nothing in another user's.
bool isPortable(const std::string& folder)
{
    return !isInstalled(folder) && writable(folder) && files::isPrivateFolder(folder);
}

// Whether the settings file beside a program in a folder this user cannot
// write is this user's to keep: a file of this user's own, in a folder no
// one else can write either (where nobody can swap it).
bool isOwnFileBeside(const std::string& file, const std::string& folder)
{
    struct stat f {
    }, d{};
    return ::geteuid() != 0 && ::lstat(file.c_str(), &f) == 0 && S_ISREG(f.st_mode) &&
        f.st_uid == ::geteuid() && writable(file) && ::stat(folder.c_str(), &d) == 0 &&
        !(d.st_mode & (S_IWGRP | S_IWOTH));
}

}  // namespace

Environment Environment::current()
{
    return {variable("HOME"), variable("XDG_CONFIG_HOME"), variable("XDG_STATE_HOME")};
}

std::string programFolder(const std::string& exePath)
{
    const std::size_t slash = exePath.rfind('/');
    if (slash == std::string::npos)
        return ".";
    if (slash == 0)
        return "/";
    return exePath.substr(0, slash);
}

bool writable(const std::string& path)
{
    return ::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) == 0;
}

std::string settingsFile(const std::string& exePath, const Environment& env)
{
    const std::string beside = profile::settingsPathFor(exePath);
    const std::string folder = programFolder(exePath);
    // A settings file of this user's own beside a program in a folder the
    // user cannot write: kept there (root may write every file, and keeps
    // it there only in its own portable copy).
    if (isPortable(folder) || (!isInstalled(folder) && isOwnFileBeside(beside, folder)))
        return beside;
    return withoutTrailingSlashes(baseFolder(env.xdgConfigHome, env.home, "/.config")) +
        "/bunzora/bunzora.ini";
}

std::string stateFolder(const std::string& exePath, const Environment& env)
{
    const std::string folder = programFolder(exePath);
    if (isPortable(folder))
        return folder;
    return withoutTrailingSlashes(baseFolder(env.xdgStateHome, env.home, "/.local/state")) + "/bunzora";
}

std::string backupFolder(const std::string& exePath, const Environment& env)
{
    return withoutTrailingSlashes(stateFolder(exePath, env)) + "/backups";
}

}  // namespace settings::location
