#include "fileio.h"

#include "errors.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <new>

namespace platform {
namespace {
QString cannotOpen(const QString& path, const QString& why)
{
    return QStringLiteral("Cannot open file \"%1\". %2").arg(path, why);
}
QString cannotCreate(const QString& path, const QString& why)
{
    return QStringLiteral("Cannot create file \"%1\". %2").arg(path, why);
}
}  // namespace

std::string readWholeFile(const QString& path)
{
    const QFileInfo info(path);
    if (!info.exists())
        throw Error(cannotOpen(path, QStringLiteral("The file does not exist")));
    if (info.isDir())
        throw Error(cannotOpen(path, QStringLiteral("It is a folder")));
    if (!info.isFile())
        throw Error(cannotOpen(path, QStringLiteral("It is not a regular file")));

    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw Error(cannotOpen(path, file.errorString()));

    const qint64 size = file.size();
    std::string bytes;
    try {
        bytes.resize(static_cast<std::size_t>(size));
    } catch (const std::bad_alloc&) {
        throw Error(cannotOpen(path, QStringLiteral("The file is too big to be read into memory")));
    } catch (const std::length_error&) {
        throw Error(cannotOpen(path, QStringLiteral("The file is too big to be read into memory")));
    }
    qint64 done = 0;
    while (done < size) {
        const qint64 n = file.read(bytes.data() + done, size - done);
        if (n < 0)
            throw Error(cannotOpen(path, file.errorString()));
        if (n == 0)
            break;  // the file shrank while it was read
        done += n;
    }
    bytes.resize(static_cast<std::size_t>(done));
    // A file that grew while it was read: take the rest too.
    if (!file.atEnd()) {
        const QByteArray rest = file.readAll();
        bytes.append(rest.constData(), static_cast<std::size_t>(rest.size()));
    }
    return bytes;
}

void writeWholeFile(const QString& path, std::string_view bytes)
{
    const QFileInfo info(path);
    if (info.isDir())
        throw Error(cannotCreate(path, QStringLiteral("It is a folder")));
    if (info.exists() &&
        !(info.permissions() & (QFile::WriteOwner | QFile::WriteUser | QFile::WriteGroup | QFile::WriteOther)))
        throw Error(cannotCreate(path, QStringLiteral("The file is read-only")));

    QSaveFile file(path);
    file.setDirectWriteFallback(true);
    if (!file.open(QIODevice::WriteOnly))
        throw Error(cannotCreate(path, file.errorString()));

    qint64 done = 0;
    const auto size = static_cast<qint64>(bytes.size());
    while (done < size) {
        const qint64 n = file.write(bytes.data() + done, size - done);
        if (n <= 0) {
            const QString why = file.errorString();
            file.cancelWriting();
            throw Error(QStringLiteral("Write error on file \"%1\". %2").arg(path, why));
        }
        done += n;
    }
    if (!file.commit())
        throw Error(QStringLiteral("Write error on file \"%1\". %2").arg(path, file.errorString()));
}

}  // namespace platform
