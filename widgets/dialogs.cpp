#include "widgets/dialogs.h"

#include <QAbstractItemView>
#include <QDateTime>
#include <QDir>
#include <QEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QLocale>
#include <QMimeDatabase>
#include <QStyle>
#include <QTreeView>

namespace widgets {
namespace {
struct SeamState {
    bool armed = false;
    std::optional<QString> answer;
    FileDialogSetup last;
    int runs = 0;
};
SeamState& seam()
{
    static SeamState state;
    return state;
}
// Widens the detail view's size, type and date columns to hold their longest
// texts whole (a size in MiB, the type of a text file or a folder, a date
// with the time, in the dialog's language), and the dialog to hold them
// beside a name column of a useful width. Measured with the view's own font,
// so it holds at any scale factor.
void widenDetailColumns(QFileDialog& dialog)
{
    auto* details = dialog.findChild<QTreeView*>(QStringLiteral("treeView"));
    if (!details)
        return;
    QHeaderView* header = details->header();
    const QFontMetrics view(details->font());
    const QFontMetrics head(header->font());
    // The file list writes sizes and dates in the system's locale, the
    // headers in the dialog's language.
    const QLocale locale = QLocale::system();
    const QMimeDatabase mimes;
    const QDateTime longDates[] = {QDateTime(QDate(2026, 12, 28), QTime(23, 59, 59)),
                                   QDateTime(QDate(2026, 9, 30), QTime(10, 10, 10))};
    const QStringList samples[3] = {
        {locale.formattedDataSize(1023LL * 1024 * 1024 + 1023 * 1024), locale.formattedDataSize(999 * 1024),
         locale.formattedDataSize(1000)},
        {mimes.mimeTypeForName(QStringLiteral("text/plain")).comment(),
         mimes.mimeTypeForName(QStringLiteral("inode/directory")).comment(),
         mimes.mimeTypeForName(QStringLiteral("application/octet-stream")).comment()},
        {locale.toString(longDates[0], QLocale::ShortFormat),
         locale.toString(longDates[1], QLocale::ShortFormat)},
    };
    // Room for the cell's margins and, in the header, the sort arrow.
    const int cellMargin =
        2 * (details->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, details) + 1) +
        view.horizontalAdvance(QLatin1Char(' ')) * 2;
    const int headerMargin = 2 * header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header) +
        header->style()->pixelMetric(QStyle::PM_HeaderMarkSize, nullptr, header) +
        head.horizontalAdvance(QLatin1Char(' ')) * 2;
    int columns = 0;
    for (int column = 1; column <= 3 && column < header->count(); ++column) {
        int width = head.horizontalAdvance(details->model()->headerData(column, Qt::Horizontal).toString()) +
            headerMargin;
        for (const QString& text : samples[column - 1])
            width = std::max(width, view.horizontalAdvance(text) + cellMargin);
        header->resizeSection(column, width);
        columns += width;
    }
    // The name column keeps at least 24 average characters and takes what
    // the others leave; the sidebar and the frames keep what they take now.
    const int nameWidth = view.averageCharWidth() * 24;
    const int rest = dialog.width() - details->viewport()->width();
    const int width = std::max(dialog.width(), rest + nameWidth + columns);
    if (width != dialog.width())
        dialog.resize(width, dialog.height());
    header->resizeSection(0, std::max(nameWidth, width - rest - columns));
}

// Widens the columns once the dialog is laid out, as it shows.
class WidenOnShow : public QObject {
public:
    explicit WidenOnShow(QFileDialog* dialog) : QObject(dialog), dialog_(dialog)
    {
        dialog->installEventFilter(this);
    }
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == dialog_ && event->type() == QEvent::Show && !done_) {
            done_ = true;
            widenDetailColumns(*dialog_);
        }
        return false;
    }

private:
    QFileDialog* dialog_;
    bool done_ = false;
};

}  // namespace

std::optional<QString> runFileDialog(QWidget* parent, const FileDialogSetup& setup)
{
    SeamState& s = seam();
    s.last = setup;
    ++s.runs;
    if (s.armed) {
        s.armed = false;
        return s.answer;
    }

    QFileDialog dialog(parent);
    dialog.setObjectName(setup.kind == FileDialogSetup::Kind::Save ? QStringLiteral("SaveDialog1")
                                                                   : QStringLiteral("OpenDialog1"));
    // The toolkit's own dialog everywhere, so it looks and behaves the same on
    // every desktop (and the read-only check box is never shown).
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    dialog.setOption(QFileDialog::DontConfirmOverwrite, !setup.confirmOverwrite);
    dialog.setAcceptMode(setup.kind == FileDialogSetup::Kind::Save ? QFileDialog::AcceptSave
                                                                   : QFileDialog::AcceptOpen);
    // A typed name is accepted whether or not such a file exists; no default
    // extension is added.
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setSizeGripEnabled(true);
    dialog.setOption(QFileDialog::HideNameFilterDetails, setup.hideFilterPatterns);
    if (!setup.title.isEmpty())
        dialog.setWindowTitle(setup.title);
    dialog.setNameFilters(setup.filters);
    if (!setup.fileName.isEmpty()) {
        const QFileInfo info(setup.fileName);
        if (info.isAbsolute())
            dialog.setDirectory(info.absolutePath());
        dialog.selectFile(info.fileName());
    }
    new WidenOnShow(&dialog);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    const QStringList files = dialog.selectedFiles();
    if (files.isEmpty())
        return std::nullopt;
    return QDir::toNativeSeparators(QFileInfo(files.first()).absoluteFilePath());
}

namespace dialogseam {
void setNextAnswer(std::optional<QString> path)
{
    seam().armed = true;
    seam().answer = std::move(path);
}
FileDialogSetup lastSetup()
{
    return seam().last;
}
int runCount()
{
    return seam().runs;
}
}  // namespace dialogseam

}  // namespace widgets
