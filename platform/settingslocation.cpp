#include "platform/settingslocation.h"

#include "files/folders.h"
#include "platform/nativepath.h"
#include "settings/location.h"

#include <QFileInfo>

namespace platform {

QString settingsLocationFor(const QString& exePath)
{
    return fromNativePath(
        settings::location::settingsFile(nativePath(exePath), settings::location::Environment::current()));
}

QString stateFolderFor(const QString& exePath)
{
    return fromNativePath(
        settings::location::stateFolder(nativePath(exePath), settings::location::Environment::current()));
}

QString backupFolderFor(const QString& exePath)
{
    return fromNativePath(
        settings::location::backupFolder(nativePath(exePath), settings::location::Environment::current()));
}

void makeSettingsFolder(const QString& settingsFile)
{
    // A failure shows next, when the store cannot create the file and says so.
    (void)files::makeFolders(nativePath(QFileInfo(settingsFile).absolutePath()));
}

}  // namespace platform
