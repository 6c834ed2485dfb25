#include "shell/ExeFill.h"

#include "bridge/error.h"
#include "bridge/sjisqt.h"
#include "core/document.h"
#include "exeinfo/exefields.h"
#include "exeinfo/exeinfo.h"
#include "files/files.h"
#include "platform/nativepath.h"
#include "readme/readme.h"
#include "widgets/access.h"
#include "widgets/boxes.h"
#include "widgets/busycursor.h"
#include "widgets/dialogs.h"
#include "widgets/textfit.h"
#include "words/refusals.h"

#include <QLineEdit>
#include <QStringList>

#include <algorithm>
#include <cstdint>
#include <optional>

namespace {

// What was read of the executable, and the file's own time for the date.
struct Executable {
    exeinfo::ReadResult result;
    std::int64_t modified = 0;
};

bridge::Error refusal(const std::string& nativePath, std::string why)
{
    return bridge::Error(QString::fromStdString(words::refusalText(core::Failure(
        core::Failure::Kind::CannotOpen, nativePath, core::Failure::Reason::System, std::move(why)))));
}

// Reads the headers and the version resource through the file layer (never
// the whole of a large program); the file layer's refusals in the open
// command's words, and the reader's as the same sentence with its reason.
Executable readExecutable(const std::string& nativePath)
{
    Executable exe;
    try {
        files::InputFile file(nativePath);
        exe.modified = std::int64_t(file.stamp().modified.tv_sec);
        exe.result =
            exeinfo::readFrom([&](char* to, std::size_t n) { return file.read(to, n); }, file.size());
    } catch (const files::Failure& f) {
        throw bridge::Error(QString::fromStdString(words::refusalText(core::cannotOpen(nativePath, f))));
    }
    switch (exe.result.status) {
    case exeinfo::ReadResult::Status::Ok:
        return exe;
    case exeinfo::ReadResult::Status::NotExecutable:
        throw refusal(nativePath, "It is not a Windows executable (no PE header)");
    case exeinfo::ReadResult::Status::Truncated:
    default:
        throw refusal(
            nativePath,
            "It is a Windows executable cut short: the file ends before what its headers say is there");
    }
}

// Where a value came from, in the window's words: the version resource's
// own names as a resource editor shows them, words for the others.
QString sourceWords(exeinfo::Source source)
{
    switch (source) {
    case exeinfo::Source::FixedProductVersion:
        return QStringLiteral("固定の製品バージョン");
    case exeinfo::Source::FixedFileVersion:
        return QStringLiteral("固定のファイルバージョン");
    case exeinfo::Source::LinkTime:
        return QStringLiteral("リンク日時");
    case exeinfo::Source::FileTime:
        return QStringLiteral("ファイルの更新日時");
    case exeinfo::Source::Header:
        return QStringLiteral("サブシステムのバージョンとマシンの種類");
    default:
        return QString::fromUtf8(exeinfo::sourceName(source));
    }
}

// The field's name as a screen reader says it: "ソフト名".
QString fieldName(std::size_t field)
{
    return widgets::spokenName(bridge::sjisqt::decode(readme::kFields[field].label));
}

// The last part of a path, for the box and the notice.
QString fileNameOf(const std::string& nativePath)
{
    const QString path = QString::fromStdString(core::displayName(nativePath));
    const qsizetype slash = std::max(path.lastIndexOf(u'/'), path.lastIndexOf(u'\\'));
    return path.mid(slash + 1);
}

}  // namespace

ExeFill::ExeFill(QWidget* window, const std::array<QLineEdit*, 9>& fields) : window_(window), fields_(fields)
{ }

bool ExeFill::isExecutableName(std::string_view nativePath)
{
    if (nativePath.size() < 4)
        return false;
    std::string end(nativePath.substr(nativePath.size() - 4));
    for (char& c : end)
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    return end == ".exe" || end == ".dll";
}

void ExeFill::chooseAndFill()
{
    widgets::FileDialogSetup setup;
    setup.kind = widgets::FileDialogSetup::Kind::Open;
    setup.fileName = lastPath_;
    setup.filters = {QStringLiteral("実行ファイル (*.exe *.dll)"), QStringLiteral("すべてのファイル (*)")};
    const std::optional<QString> path = widgets::runFileDialog(window_, setup);
    if (path)
        fill(platform::nativePath(*path));
}

void ExeFill::fill(const std::string& nativePath)
{
    // The next dialog offers this file, whether or not it is read.
    lastPath_ = platform::fromNativePath(nativePath);
    Executable exe;
    {
        const widgets::BusyCursor busy;
        exe = readExecutable(nativePath);
    }
    const exeinfo::Info& info = exe.result.info;

    QStringList filled;  // "ソフト名: 値（出どころ）", for the box
    QStringList told;    // "ソフト名（出どころ）", for the notice
    QStringList kept;    // the fields that had a value of the author's
    for (const exeinfo::Value& v : exeinfo::fieldValues(info, exe.modified, core::kFieldMaxBytes)) {
        QLineEdit* field = fields_[v.field];
        if (!field->text().isEmpty()) {
            kept << fieldName(v.field);
            continue;
        }
        const QString text = QString::fromStdU16String(v.text);
        widgets::setFieldText(field, text);
        filled << QStringLiteral("%1: %2（%3）").arg(fieldName(v.field), text, sourceWords(v.source));
        told << QStringLiteral("%1（%2）").arg(fieldName(v.field), sourceWords(v.source));
    }

    const QString name = fileNameOf(nativePath);
    QString message;
    QString notice;
    if (!filled.isEmpty()) {
        message = QStringLiteral("%1 から次の欄に入れました。\n\n%2").arg(name, filled.join(u'\n'));
        notice = QStringLiteral("%1 から %2 を入れました。").arg(name, told.join(u'、'));
    } else {
        message = QStringLiteral("%1 から入れた欄はありません。").arg(name);
        notice = message;
    }
    if (!kept.isEmpty()) {
        const QString more = QStringLiteral("入力済みのため変えなかった欄: %1").arg(kept.join(u'、'));
        message += QStringLiteral("\n\n") + more;
        notice += more + u'。';
    }
    if (info.version == exeinfo::Info::Version::Missing) {
        const QString more =
            QStringLiteral("バージョン情報がないため、読めたのは最終更新日と動作環境だけです。");
        message += QStringLiteral("\n\n") + more;
        notice += more;
    } else if (info.version == exeinfo::Info::Version::Damaged) {
        const QString more = QStringLiteral("バージョン情報が壊れているため、読めたところだけを使いました。");
        message += QStringLiteral("\n\n") + more;
        notice += more;
    }
    // Told before the box, which is modal and reads out its own text too.
    widgets::announce(window_, notice);
    widgets::showMessageBox(message);
}
