#include "fileio.h"

#include "errors.h"

#include <QFile>

namespace platform {
namespace {
Error errorOf(const core::Failure& failure)
{
    return Error(QString::fromUtf8(failure.what()));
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
        notSigned = QString::fromUtf8(f.what());
        return std::nullopt;
    }
}

void writeWholeFile(const QString& path, std::string_view bytes)
{
    try {
        core::saveFile(nativePath(path), bytes);
    } catch (const core::Failure& f) {
        throw errorOf(f);
    }
}

}  // namespace platform
