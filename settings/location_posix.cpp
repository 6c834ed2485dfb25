// Where the program keeps its settings and state on POSIX systems
// (location_win.cpp is the Windows half).
#include "location.h"

#include "profile.h"

#include <cerrno>
#include <cstdlib>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace location {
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
    if (writable(programFolder(exePath)) || (exists(beside) && writable(beside)))
        return beside;
    return withoutTrailingSlashes(baseFolder(env.xdgConfigHome, env.home, "/.config")) + "/bunzora/bunzora.ini";
}

std::string stateFolder(const std::string& exePath, const Environment& env)
{
    const std::string folder = programFolder(exePath);
    if (writable(folder))
        return folder;
    return withoutTrailingSlashes(baseFolder(env.xdgStateHome, env.home, "/.local/state")) + "/bunzora";
}

std::string backupFolder(const std::string& exePath, const Environment& env)
{
    return withoutTrailingSlashes(stateFolder(exePath, env)) + "/backups";
}

bool makeFolders(const std::string& folder)
{
    std::vector<std::string> missing;
    for (std::string f = withoutTrailingSlashes(folder); !f.empty() && f != "/" && f != "." && !exists(f);
         f = programFolder(f))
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
    return true;
}

}  // namespace location
