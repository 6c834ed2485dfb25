#include "fileio.h"

#include "errors.h"
#include "refusals.h"
#include "settingslocation.h"
#include "system.h"

#include <QFile>

namespace platform {
namespace {
Error errorOf(const core::Failure& failure)
{
    return Error(QString::fromStdString(refusalText(failure)));
}
}  // namespace

std::string nativePath(const QString& path)
{
    return QFile::encodeName(path).toStdString();
}

QString displayPath(const std::string& nativePath)
{
    return QString::fromStdString(core::displayName(nativePath));
}

std::optional<core::Document> openReadme(const std::string& nativePath, QString& notSigned)
{
    try {
        return core::openReadme(nativePath);
    } catch (const core::Failure& f) {
        if (f.kind != core::Failure::Kind::NotSigned)
            throw errorOf(f);
        notSigned = QString::fromStdString(refusalText(f));
        return std::nullopt;
    }
}

QStringList writeWholeFile(const QString& path, std::string_view bytes)
{
    // A writable file in a folder that takes no new file is written in
    // place after a copy of its old content is kept: beside it, or in the
    // program's backup folder.
    std::vector<std::string> leftovers;
    try {
        leftovers = core::saveFile(nativePath(path), bytes, nativePath(backupFolderFor(executablePath())));
    } catch (const core::Failure& f) {
        throw errorOf(f);
    }
    QStringList texts;
    for (const std::string& b : leftovers)
        texts << QString::fromStdString(leftoverBackupText(nativePath(path), b));
    return texts;
}

}  // namespace platform
