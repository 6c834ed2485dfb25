#include "platform/fileio.h"

#include "platform/boxes.h"
#include "platform/errors.h"
#include "platform/refusals.h"
#include "platform/settingslocation.h"
#include "platform/system.h"

#include <QFile>

namespace platform {
namespace {
Error errorOf(const core::Failure& failure)
{
    return Error(QString::fromStdString(refusalText(failure)));
}

// The end of an open that was refused: a file not made by Bunzora gives the
// plain box's text in notSigned and no document; any other refusal raises
// Error.
std::optional<core::Document> notSignedOrRaise(const core::Failure& f, QString& notSigned)
{
    if (f.kind != core::Failure::Kind::NotSigned)
        throw errorOf(f);
    notSigned = QString::fromStdString(refusalText(f));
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

bool askToConvert(const std::string& nativePath, core::Encoding encoding)
{
    const QString name = QString::fromUtf8(core::encodingName(encoding));
    return askYesNo(
        QStringLiteral("%1\nは Shift-JIS ではなく %2 で書かれた説明書です。\n\n"
                       "Shift-JIS に変換して開きますか？\n"
                       "Shift-JIS にない文字は置き換えられます。ファイルは保存するまで変わりません。")
            .arg(displayPath(nativePath), name));
}

std::optional<core::Document> openConverted(const std::string& nativePath, QString& notSigned)
{
    try {
        return core::openConverted(nativePath);
    } catch (const core::Failure& f) {
        return notSignedOrRaise(f, notSigned);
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
