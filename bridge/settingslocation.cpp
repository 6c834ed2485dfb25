/*
 * Each lookup converts the executable path to native bytes and applies the settings::location rule
 * with the current environment. The answer is converted back to QString. Only makeSettingsFolder
 * touches the disk.
 */
#include "bridge/settingslocation.h"

#include "files/folders.h"
#include "platform/nativepath.h"
#include "settings/location.h"

#include <QFileInfo>

namespace bridge {

QString settingsLocationFor(const QString& exePath)
{
    return platform::fromNativePath(settings::location::settingsFile(
        platform::nativePath(exePath), settings::location::Environment::current()));
}

QString stateFolderFor(const QString& exePath)
{
    return platform::fromNativePath(settings::location::stateFolder(
        platform::nativePath(exePath), settings::location::Environment::current()));
}

QString backupFolderFor(const QString& exePath)
{
    return platform::fromNativePath(settings::location::backupFolder(
        platform::nativePath(exePath), settings::location::Environment::current()));
}

// It creates the folder that holds the file, from QFileInfo's absolutePath, and not the file
// itself.
void makeSettingsFolder(const QString& settingsFile)
{
    // A failure shows next, when the store cannot create the file and says so.
    (void)files::makeFolders(platform::nativePath(QFileInfo(settingsFile).absolutePath()));
}

}  // namespace bridge
