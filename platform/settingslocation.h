// Where the settings file lives. A copy of the program in a folder the user
// can write (a portable folder, the build folder) keeps it beside the
// executable, as it always has. A copy installed where the user cannot write
// (a package, a system prefix) keeps it in the user's configuration folder
// instead, so that closing it does not fail on every run.
#pragma once

#include <QString>

namespace platform {

// The settings file for the executable at exePath: the file beside it (the
// executable's path with the extension ".ini") when the executable's folder
// can be written by this process, or that file exists and can be written;
// otherwise bunzora/bunzora.ini in $XDG_CONFIG_HOME (~/.config when unset,
// empty or not absolute). Nothing is made on disk here: a load of a file that
// is not there yet reads nothing.
QString settingsLocationFor(const QString& exePath);

// Makes the folders missing on the way to the settings file (mode 0700), so
// that the first store can create the file in it.
void makeSettingsFolder(const QString& settingsFile);

}  // namespace platform
