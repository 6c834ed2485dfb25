// Where the settings file and the state folder live, for the running
// program: the rule of settings/location.h over Qt's paths. A copy of the
// program in a folder the user can write keeps them beside the executable;
// an installed copy keeps them in the user's XDG folders.
#pragma once

#include <QString>

namespace bridge {

// The settings file for the executable at exePath (settings::location::settingsFile).
// Nothing is made on disk here: a load of a file that is not there yet reads
// nothing.
QString settingsLocationFor(const QString& exePath);

// The state folder for the executable at exePath (settings::location::stateFolder) and
// the backup folder in it (settings::location::backupFolder). Nothing is made on disk.
QString stateFolderFor(const QString& exePath);
QString backupFolderFor(const QString& exePath);

// Makes the folders missing on the way to the settings file (mode 0700), so
// that the first store can create the file in it.
void makeSettingsFolder(const QString& settingsFile);

}  // namespace bridge
