// Where the program keeps what it writes for itself: the settings file and
// the state folder (drafts, and the backups of saves that could not put
// theirs beside the file). Plain C++; the window platform adapts it to Qt
// (platform/settingslocation.h).
//
// A copy of the program in a folder of the user's own (a portable folder,
// the build folder) keeps both beside the executable, unless it is an
// installed copy: a file named "installed" beside it (the Windows installer
// puts it there), the system layout (<prefix>/bin/bunzora with
// <prefix>/share/bunzora/guide.html), or a system folder of programs
// (/usr/bin, /usr/local/bin...). On POSIX systems the folder must be
// private to the user (files::isPrivateFolder): a copy in a folder others can
// write (mode 1777), or that another user owns (for root, who can write
// every folder), keeps them in the user's own folders. A copy installed where
// the user cannot write (a package, a system prefix) keeps them in the
// user's folders of the XDG base directory rules: the settings file in
// $XDG_CONFIG_HOME/bunzora/bunzora.ini (default ~/.config), the state in
// $XDG_STATE_HOME/bunzora/ (default ~/.local/state). The rules ignore a
// variable that is empty or holds a relative path.
#pragma once

#include <string>

namespace settings::location {

// What the rule reads from the environment, gathered once so that a test can
// give its own.
struct Environment {
    std::string home;           // $HOME
    std::string xdgConfigHome;  // $XDG_CONFIG_HOME, as set (may be empty or relative)
    std::string xdgStateHome;   // $XDG_STATE_HOME, as set (may be empty or relative)
#ifdef _WIN32
    // Windows: home is %USERPROFILE%; the settings of a copy under Program
    // Files go to %APPDATA%\Bunzora\bunzora.ini, its state to
    // %LOCALAPPDATA%\Bunzora (location_win.cpp).
    std::string appData;       // %APPDATA%
    std::string localAppData;  // %LOCALAPPDATA%
#endif

    // The process's own environment.
    static Environment current();
};

// The folder of the executable at exePath (the path up to its last '/').
std::string programFolder(const std::string& exePath);

// Whether this process may write path, by its effective ids. A read-only
// file system counts as not writable; a missing path is not writable.
bool writable(const std::string& path);

// The settings file for the executable at exePath: the file beside it (the
// executable's path with the extension ".ini") when the program's folder can
// be written, or that file exists and can be written; otherwise
// bunzora/bunzora.ini in the user's configuration folder. Nothing is made on
// disk.
std::string settingsFile(const std::string& exePath, const Environment& env);

// The program's state folder: the program's folder when it can be written,
// otherwise bunzora/ in the user's state folder. Nothing is made on disk.
std::string stateFolder(const std::string& exePath, const Environment& env);

// The folder in the state folder where a save keeps the copy of a file's old
// content when it cannot keep it beside the file.
std::string backupFolder(const std::string& exePath, const Environment& env);

// The backup folder every save of the program at exePath uses: its
// backupFolder for this user as things are now. Empty when the program's path
// is unknown (empty): a save then keeps its copy beside the file or nowhere.
inline std::string backupFolderFor(const std::string& exePath)
{
    return exePath.empty() ? std::string() : backupFolder(exePath, Environment::current());
}

}  // namespace settings::location
