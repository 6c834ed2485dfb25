// The Windows half of nativepath.h: paths are UTF-8 for the plain libraries,
// with the system's backslashes.
#include "platform/nativepath.h"

#include <QDir>
#include <QUrl>

namespace platform {

std::string nativePath(const QString& path)
{
    return QDir::toNativeSeparators(path).toStdString();
}

QString fromNativePath(const std::string& path)
{
    return QString::fromStdString(path);
}

std::string nativePathOfUrl(const QUrl& url)
{
    // file:///C:/... and file://server/share/... (a UNC name).
    return url.isLocalFile() ? nativePath(url.toLocalFile()) : std::string();
}

std::vector<std::string> commandLineBytes(int, char**)
{
    return {};
}

}  // namespace platform
