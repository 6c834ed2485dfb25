#include "platform/desktopentry.h"

#include "files/safefile.h"
#include "platform/nativepath.h"
#include "settings/location.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace platform {
namespace {

// The key that marks an entry as the program's own.
const QString kMark = QStringLiteral("X-Bunzora-Portable-Copy=true");
// The icon the portable archive puts beside the program.
const QString kIcon = QStringLiteral("bunzora.png");

// A path as a value of the string type: the backslash escaped. Null for a
// path no entry can hold (a control character).
QString stringValue(const QString& path)
{
    for (const QChar c : path)
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            return {};
    return QString(path).replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
}

// A path as the program of an Exec line: quoted, with the characters the
// quoting reserves escaped, '%' doubled, then as a string value.
QString execValue(const QString& path)
{
    QString quoted;
    for (const QChar c : path) {
        if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') || c == QLatin1Char('\\'))
            quoted += QLatin1Char('\\');
        quoted += c;
        if (c == QLatin1Char('%'))
            quoted += QLatin1Char('%');
    }
    return stringValue(QLatin1Char('"') + quoted + QLatin1Char('"'));
}

QString entryFor(const QString& exe, const QString& icon)
{
    const QString execPath = execValue(exe), tryExec = stringValue(exe), iconPath = stringValue(icon);
    if (execPath.isNull() || tryExec.isNull() || iconPath.isNull())
        return {};
    return QStringLiteral("[Desktop Entry]\n"
                          "Type=Application\n"
                          "Name=Bunzora\n"
                          "Name[ja]=文空 Bunzora\n"
                          "Comment=Write the Shift-JIS readme text of a software release\n"
                          "Comment[ja]=ソフトウェアに添える説明書 (Shift-JIS) を作ります\n"
                          "Exec=%1 %f\n"
                          "TryExec=%2\n"
                          "Icon=%3\n"
                          "Terminal=false\n"
                          "NoDisplay=true\n"
                          "StartupWMClass=Bunzora\n"
                          "%4\n")
        .arg(execPath, tryExec, iconPath, kMark);
}

bool isOwnEntry(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    // Small files only: an entry of ours is well under this.
    const QByteArray text = f.read(64 * 1024);
    return text.split('\n').contains(kMark.toUtf8());
}

bool isPortableCopy(const QString& exe)
{
    const std::string native = nativePath(exe);
    const settings::location::Environment env = settings::location::Environment::current();
    // The state folder is the program's own folder only for a copy of the
    // user's own (settings/location.h).
    return settings::location::stateFolder(native, env) == settings::location::programFolder(native) &&
        QFileInfo(QFileInfo(exe).dir().filePath(kIcon)).isFile();
}

}  // namespace

DesktopEntry registerPortableCopy(const QString& appId, const QString& exePath)
{
    const QString exe = QFileInfo(exePath).absoluteFilePath();
    const QString name = appId + QStringLiteral(".desktop");
    const QString userFolder = QStandardPaths::writableLocation(QStandardPaths::ApplicationsLocation);
    if (userFolder.isEmpty())
        return DesktopEntry::Failed;
    const QString userEntry = QDir(userFolder).filePath(name);
    const bool userHasOne = QFileInfo::exists(userEntry) || QFileInfo(userEntry).isSymLink();
    const bool ours = userHasOne && isOwnEntry(userEntry);
    bool packageHasOne = false;
    for (const QString& found : QStandardPaths::locateAll(QStandardPaths::ApplicationsLocation, name))
        if (QFileInfo(found).absoluteFilePath() != QFileInfo(userEntry).absoluteFilePath())
            packageHasOne = true;

    if (userHasOne && !ours)
        return DesktopEntry::Taken;
    if (packageHasOne) {
        // The package's entry gives the same app id its icon.
        if (ours)
            return QFile::remove(userEntry) ? DesktopEntry::Removed : DesktopEntry::Failed;
        return DesktopEntry::Taken;
    }
    if (!isPortableCopy(exe))
        return DesktopEntry::NotPortable;

    const QString text = entryFor(exe, QFileInfo(exe).dir().filePath(kIcon));
    if (text.isNull() || nativePath(exe) != exe.toStdString())
        return DesktopEntry::Failed;  // a name no entry can hold, or not UTF-8
    const QByteArray bytes = text.toUtf8();
    if (ours) {
        QFile current(userEntry);
        if (current.open(QIODevice::ReadOnly) && current.readAll() == bytes)
            return DesktopEntry::UpToDate;
    }
    if (!QDir().mkpath(userFolder))
        return DesktopEntry::Failed;
    try {
        files::safe::Options options;
        options.followLinks = false;
        files::safe::replace(nativePath(userEntry),
                             std::string_view(bytes.constData(), std::size_t(bytes.size())), options);
    } catch (const files::safe::Failure&) {
        return DesktopEntry::Failed;
    }
    return DesktopEntry::Written;
}

}  // namespace platform
