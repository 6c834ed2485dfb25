// The POSIX half of nativepath.h: paths are the system's bytes.
#include "platform/nativepath.h"

#include <QByteArray>
#include <QFile>
#include <QUrl>

namespace platform {

std::string nativePath(const QString& path)
{
    return QFile::encodeName(path).toStdString();
}

QString fromNativePath(const std::string& path)
{
    return QFile::decodeName(QByteArray::fromStdString(path));
}

std::string nativePathOfUrl(const QUrl& url)
{
    if (!url.isLocalFile())
        return {};
    // As QUrl::toLocalFile, but on the bytes the address carries, so a name
    // that is not UTF-8 survives: a host other than this one names a share.
    QByteArray path = QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1());
    if (!url.host().isEmpty() && url.host() != QLatin1String("localhost"))
        path.prepend("//" + url.host(QUrl::FullyEncoded).toLatin1());
    return path.toStdString();
}

std::vector<std::string> commandLineBytes(int argc, char** argv)
{
    return std::vector<std::string>(argv, argv + argc);
}

}  // namespace platform
