#include "settingslocation.h"

#include "location.h"

#include <QFile>
#include <QFileInfo>

namespace platform {

namespace {

std::string native(const QString& path)
{
    return QFile::encodeName(path).toStdString();
}

QString fromNative(const std::string& path)
{
    return QFile::decodeName(QByteArray::fromStdString(path));
}

}  // namespace

QString settingsLocationFor(const QString& exePath)
{
    return fromNative(location::settingsFile(native(exePath), location::Environment::current()));
}

QString stateFolderFor(const QString& exePath)
{
    return fromNative(location::stateFolder(native(exePath), location::Environment::current()));
}

QString backupFolderFor(const QString& exePath)
{
    return fromNative(location::backupFolder(native(exePath), location::Environment::current()));
}

void makeSettingsFolder(const QString& settingsFile)
{
    // A failure shows next, when the store cannot create the file and says so.
    (void)location::makeFolders(native(QFileInfo(settingsFile).absolutePath()));
}

}  // namespace platform
