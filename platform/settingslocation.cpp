#include "settingslocation.h"

#include "profile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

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
    // The base directory specification ignores a relative path.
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

    const QString folder = userConfigFolder() + QStringLiteral("/bunzora");
    // mkdir leaves an existing folder as it is; a failure shows later, when
    // the store cannot create the file and says so.
    ::mkdir(QFile::encodeName(userConfigFolder()).constData(), 0700);
    ::mkdir(QFile::encodeName(folder).constData(), 0700);
    return folder + QStringLiteral("/bunzora.ini");
}

}  // namespace platform
