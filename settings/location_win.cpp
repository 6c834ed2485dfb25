// Where the program keeps its settings and state on Windows
// (location_posix.cpp is the POSIX half). A copy in a folder the user can write (a portable folder,
// an unpacked zip) keeps them beside the executable; a copy under Program
// Files keeps the settings in %APPDATA%\Bunzora\bunzora.ini and its state in
// %LOCALAPPDATA%\Bunzora. Paths are UTF-8; the system gets UTF-16.
#ifdef _WIN32

#include "files/utf16_win.h"
#include "settings/location.h"
#include "settings/profile.h"

#include <windows.h>

#include <cerrno>
#include <vector>

namespace settings::location {
namespace {

std::string variable(const wchar_t* name)
{
    const DWORD n = GetEnvironmentVariableW(name, nullptr, 0);
    if (n == 0)
        return {};
    std::wstring value(n, L'\0');
    const DWORD got = GetEnvironmentVariableW(name, value.data(), n);
    value.resize(got < n ? got : 0);
    return files::win::toUtf8(value);
}

bool isSeparator(char c)
{
    return c == '\\' || c == '/';
}

std::string withoutTrailingSeparators(std::string path)
{
    while (path.size() > 1 && isSeparator(path.back()) && path[path.size() - 2] != ':')
        path.pop_back();
    return path;
}

DWORD attributesOf(const std::string& path)
{
    return GetFileAttributesW(files::win::toWide(path).c_str());
}

// A per-user folder from the environment (an absolute path), or empty.
std::string userFolder(const std::string& value)
{
    if (value.size() >= 3 && value[1] == ':' && isSeparator(value[2]))
        return withoutTrailingSeparators(value);
    if (value.size() >= 2 && isSeparator(value[0]) && isSeparator(value[1]))
        return withoutTrailingSeparators(value);
    return {};
}

}  // namespace

Environment Environment::current()
{
    Environment env;
    env.home = variable(L"USERPROFILE");
    env.appData = variable(L"APPDATA");
    env.localAppData = variable(L"LOCALAPPDATA");
    return env;
}

std::string programFolder(const std::string& exePath)
{
    const std::size_t sep = exePath.find_last_of("\\/");
    if (sep == std::string::npos)
        return ".";
    if (sep == 0 || (sep == 2 && exePath[1] == ':'))
        return exePath.substr(0, sep + 1);
    return exePath.substr(0, sep);
}

bool writable(const std::string& path)
{
    const std::wstring wide = files::win::toWide(path);
    const DWORD attributes = GetFileAttributesW(wide.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES)
        return false;
    if (attributes & FILE_ATTRIBUTE_DIRECTORY) {
        // What the folder's ACL grants this user is what a new file there
        // meets; the one sure test is to make one (it goes when closed).
        std::wstring probe = wide;
        if (!probe.empty() && probe.back() != L'\\' && probe.back() != L'/')
            probe += L'\\';
        probe += L".bunzora-write-test-" + std::to_wstring(GetCurrentProcessId()) + L".tmp";
        const HANDLE h = CreateFileW(
            probe.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
            FILE_ATTRIBUTE_TEMPORARY | FILE_ATTRIBUTE_HIDDEN | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
        if (h == INVALID_HANDLE_VALUE)
            return false;
        CloseHandle(h);
        return true;
    }
    if (attributes & FILE_ATTRIBUTE_READONLY)
        return false;
    const HANDLE h =
        CreateFileW(wide.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return GetLastError() == ERROR_SHARING_VIOLATION;
    CloseHandle(h);
    return true;
}

namespace {

// The installer puts a file named "installed" beside an installed copy,
// which keeps its settings and state in the user's folders even when its
// folder can be written (a per-user install).
bool isInstalled(const std::string& folder)
{
    const std::string mark = folder +
        (!folder.empty() && (folder.back() == '\\' || folder.back() == '/') ? "" : "\\") + "installed";
    return attributesOf(mark) != INVALID_FILE_ATTRIBUTES;
}

}  // namespace

std::string settingsFile(const std::string& exePath, const Environment& env)
{
    const std::string beside = profile::settingsPathFor(exePath);
    const std::string folder = programFolder(exePath);
    if (!isInstalled(folder) &&
        (writable(folder) || (attributesOf(beside) != INVALID_FILE_ATTRIBUTES && writable(beside))))
        return beside;
    std::string base = userFolder(env.appData);
    if (base.empty())
        base = withoutTrailingSeparators(env.home) + "\\AppData\\Roaming";
    return base + "\\Bunzora\\bunzora.ini";
}

std::string stateFolder(const std::string& exePath, const Environment& env)
{
    const std::string folder = programFolder(exePath);
    if (!isInstalled(folder) && writable(folder))
        return folder;
    std::string base = userFolder(env.localAppData);
    if (base.empty())
        base = withoutTrailingSeparators(env.home) + "\\AppData\\Local";
    return base + "\\Bunzora";
}

std::string backupFolder(const std::string& exePath, const Environment& env)
{
    const std::string state = withoutTrailingSeparators(stateFolder(exePath, env));
    return state + (isSeparator(state.back()) ? "backups" : "\\backups");
}

}  // namespace settings::location

#endif  // _WIN32
