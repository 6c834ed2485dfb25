#include "dialogs.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>

namespace platform {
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

}  // namespace platform
