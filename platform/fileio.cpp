#include "fileio.h"

#include "errors.h"
#include "safefile.h"
#include "settingslocation.h"
#include "system.h"

#include <QFile>
#include <QFileInfo>

#include <new>

#include <sys/stat.h>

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
    const std::string native = QFile::encodeName(path).toStdString();
    struct stat st { };
    if (::stat(native.c_str(), &st) == 0) {
        if (S_ISDIR(st.st_mode))
            throw Error(cannotCreate(path, QStringLiteral("It is a folder")));
        if (!S_ISREG(st.st_mode))
            throw Error(cannotCreate(path, QString::fromUtf8(safefile::kNotRegular)));
        if (safefile::isReadOnly(native, st))
            throw Error(cannotCreate(path, QStringLiteral("The file is read-only")));
    }
    try {
        // A writable file in a folder that takes no new file is written in
        // place, so it can still be saved, after a copy of its old content
        // is kept beside it or in the program's backup folder.
        safefile::replace(native, bytes,
                          safefile::Options{QFile::encodeName(backupFolderFor(executablePath())).toStdString()});
    } catch (const safefile::Failure& f) {
        const QString why = QString::fromLocal8Bit(f.what());
        if (f.stage == safefile::Failure::Stage::Create)
            throw Error(cannotCreate(path, why));
        QString message = QStringLiteral("Write error on file \"%1\". %2").arg(path, why);
        if (!f.backup.empty())
            message += QStringLiteral(". Its old content is kept in \"%1\"")
                           .arg(QFile::decodeName(f.backup.c_str()));
        throw Error(message);
    }
}

}  // namespace platform
