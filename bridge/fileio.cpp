#include "bridge/fileio.h"

#include "bridge/error.h"
#include "bridge/settingslocation.h"
#include "platform/system.h"
#include "settings/location.h"
#include "words/refusals.h"

#include <QFile>

namespace bridge {
namespace {
Error errorOf(const core::Failure& failure)
{
    return Error(QString::fromStdString(words::refusalText(failure)));
}

// The end of an open that was refused: a file not made by Bunzora gives the
// plain box's text in notSigned and no document; any other refusal raises
// Error.
std::optional<core::Document> notSignedOrRaise(const core::Failure& f, QString& notSigned)
{
    if (f.kind != core::Failure::Kind::NotSigned)
        throw errorOf(f);
    notSigned = QString::fromStdString(words::refusalText(f));
    return std::nullopt;
}
}  // namespace

QString displayPath(const std::string& nativePath)
{
    return QString::fromStdString(core::displayName(nativePath));
}

std::optional<core::Document> openReadme(const std::string& nativePath, QString& notSigned,
                                         core::Encoding& other)
{
    other = core::Encoding::ShiftJis;
    try {
        return core::openReadme(nativePath);
    } catch (const core::Failure& f) {
        if (f.encoding != core::Encoding::ShiftJis) {
            other = f.encoding;
            return std::nullopt;
        }
        return notSignedOrRaise(f, notSigned);
    }
}

std::optional<core::Document> openConverted(const std::string& nativePath, QString& notSigned)
{
    try {
        return core::openConverted(nativePath);
    } catch (const core::Failure& f) {
        return notSignedOrRaise(f, notSigned);
    }
}

std::optional<QString> writeWholeFile(const QString& path, std::string_view bytes)
{
    // A writable file in a folder that takes no new file is written in
    // place after a copy of its old content is kept: beside it, or in the
    // program's backup folder.
    std::vector<std::string> leftovers;
    try {
        leftovers = core::saveFile(
            platform::nativePath(path), bytes,
            settings::location::backupFolderFor(platform::nativePath(platform::executablePath())));
    } catch (const core::Failure& f) {
        throw errorOf(f);
    }
    if (leftovers.empty())
        return std::nullopt;
    return QString::fromStdString(words::leftoverBackupText(platform::nativePath(path), leftovers));
}

}  // namespace bridge
