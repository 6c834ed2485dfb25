// Private folders on Windows (folders_posix.cpp is the POSIX half). Paths
// are UTF-8; the system gets UTF-16.
#ifdef _WIN32

#include "files/folders.h"
#include "files/utf16_win.h"

#include <windows.h>

#include <cerrno>
#include <vector>

namespace files {
namespace {

bool isSeparator(char c)
{
    return c == '\\' || c == '/';
}

std::string withoutTrailingSeparators(std::string path)
{
    // Strips trailing separators but keeps one right after a drive letter: "C:\Data\\" becomes
    // "C:\Data", while "C:\" stays, since "C:" alone is the drive's current folder, not its root.
    while (path.size() > 1 && isSeparator(path.back()) && path[path.size() - 2] != ':')
        path.pop_back();
    return path;
}

DWORD attributesOf(const std::string& path)
{
    return GetFileAttributesW(files::win::toWide(path).c_str());
}

std::string parentFolder(const std::string& path)
{
    const std::size_t sep = path.find_last_of("\\/");
    if (sep == std::string::npos)
        return ".";
    // A root keeps its separator: "\x" gives "\" and "C:\x" gives "C:\"; a name with no separator
    // gives ".".
    if (sep == 0 || (sep == 2 && path[1] == ':'))
        return path.substr(0, sep + 1);
    return path.substr(0, sep);
}

}  // namespace

// No ownership check is made on Windows, and makeFolders here never sets EPERM.
bool isPrivateFolder(const std::string&)
{
    return true;
}

std::string notPrivateReason(const std::string& folder)
{
    return "The folder \"" + folder +
        "\" belongs to another user or others can write it, so nothing is kept there";
}

bool makeFolders(const std::string& folder)
{
    // Made with the default security of their parent: under %APPDATA% that
    // is the user's own.
    std::vector<std::string> missing;
    for (std::string f = withoutTrailingSeparators(folder);
         !f.empty() && f != "." && attributesOf(f) == INVALID_FILE_ATTRIBUTES; f = parentFolder(f)) {
        missing.push_back(f);
        // A root is its own parent ("C:\" gives "C:\"), so a missing drive ends the climb instead
        // of looping.
        if (parentFolder(f) == f)
            break;
    }
    // Parents are made before children; a folder another process made meanwhile counts as made.
    for (auto it = missing.rbegin(); it != missing.rend(); ++it)
        if (!CreateDirectoryW(files::win::toWide(*it).c_str(), nullptr) &&
            GetLastError() != ERROR_ALREADY_EXISTS) {
            errno = files::win::errnoOf(GetLastError());
            return false;
        }
    // Checked on folder as given, so a path that names a file fails with ENOTDIR.
    const DWORD attributes = attributesOf(folder);
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        errno = ENOENT;
        return false;
    }
    if (!(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
        errno = ENOTDIR;
        return false;
    }
    return true;
}

}  // namespace files

#endif  // _WIN32
