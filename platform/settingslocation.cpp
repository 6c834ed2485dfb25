#include "settingslocation.h"

#include "profile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

// Whether this process may write path, by its effective ids. A read-only
// file system counts as not writable.
bool writable(const QString& path)
{
    return ::faccessat(AT_FDCWD, QFile::encodeName(path).constData(), W_OK, AT_EACCESS) == 0;
}

QString userConfigFolder()
{
    const QString xdg = qEnvironmentVariable("XDG_CONFIG_HOME");
    // The XDG base directory rules ignore a relative path.
    if (!xdg.isEmpty() && QDir::isAbsolutePath(xdg))
        return xdg;
    return QDir::homePath() + QStringLiteral("/.config");
}

}  // namespace

QString settingsLocationFor(const QString& exePath)
{
    const QString beside = QFile::decodeName(
        QByteArray::fromStdString(profile::settingsPathFor(QFile::encodeName(exePath).toStdString())));
    const QString programFolder = QFileInfo(exePath).absolutePath();
    if (writable(programFolder) || (QFileInfo::exists(beside) && writable(beside)))
        return beside;

    return userConfigFolder() + QStringLiteral("/bunzora/bunzora.ini");
}

void makeSettingsFolder(const QString& settingsFile)
{
    // The folders missing on the way are made from the top down, each only
    // for this user (mode 0700), as the XDG base directory rules ask.
    // mkdir leaves an existing folder as it is; a failure shows next, when
    // the store cannot create the file and says so.
    QStringList missing;
    for (QString folder = QFileInfo(settingsFile).absolutePath(); !QFileInfo::exists(folder);
         folder = QFileInfo(folder).absolutePath()) {
        missing.prepend(folder);
        if (folder == QFileInfo(folder).absolutePath())
            break;
    }
    for (const QString& folder : missing)
        ::mkdir(QFile::encodeName(folder).constData(), 0700);
}

}  // namespace platform
