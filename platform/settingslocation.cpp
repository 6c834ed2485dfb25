#include "platform/settingslocation.h"

#include "platform/nativepath.h"
#include "settings/location.h"

#include <QFileInfo>

namespace platform {

QString settingsLocationFor(const QString& exePath)
{
    return fromNativePath(location::settingsFile(nativePath(exePath), location::Environment::current()));
}

QString stateFolderFor(const QString& exePath)
{
    return fromNativePath(location::stateFolder(nativePath(exePath), location::Environment::current()));
}

QString backupFolderFor(const QString& exePath)
{
    return fromNativePath(location::backupFolder(nativePath(exePath), location::Environment::current()));
}

void makeSettingsFolder(const QString& settingsFile)
{
    // A failure shows next, when the store cannot create the file and says so.
    (void)location::makeFolders(nativePath(QFileInfo(settingsFile).absolutePath()));
}

}  // namespace platform
