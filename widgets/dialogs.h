// The open-file and save-file dialogs, behind a seam: platform owns the real
// QFileDialog calls; a test can answer the next dialog in advance (a file name,
// or a cancel) and read back how it was set up.
#pragma once

#include <QString>
#include <QStringList>
#include <optional>

class QWidget;

namespace widgets {

struct FileDialogSetup {
    enum class Kind { Open, Save };
    Kind kind = Kind::Open;
    QString title;        // empty: the toolkit's default title
    QString fileName;     // preselected file name (may hold a folder)
    QStringList filters;  // QFileDialog name filters, one per entry
    bool confirmOverwrite = false;
    QString startFolder;              // filled in by runFileDialog: the folder it opened in
    bool hideFilterPatterns = false;  // show only each entry's name
};

// Runs the dialog modally; the chosen file's full path, or nothing when the
// user cancelled. A dialog whose file name carries no folder opens in the
// dialogs' folder; the folder of a chosen file becomes the dialogs' folder.
std::optional<QString> runFileDialog(QWidget* parent, FileDialogSetup setup);

// The folder the open and save dialogs start in, shared by both: the user's
// Documents folder (Windows' known folder, the XDG documents folder on Linux;
// the home folder when it does not exist) until a folder is remembered or a
// file chosen in this run.
QString dialogFolder();
// Whether the dialogs' folder is one remembered or chosen, not the default.
bool dialogFolderChosen();
// The folder remembered from an earlier run; an empty path, or one that is no
// folder (any more), keeps the default.
void rememberDialogFolder(const QString& folder);

// Test seam.
namespace dialogseam {
// The next dialog is not shown; it answers with this path (nullopt: cancel).
void setNextAnswer(std::optional<QString> path);
// The setup of the last dialog run (shown or answered).
FileDialogSetup lastSetup();
int runCount();
// Back to the default folder, as at the start of a run.
void forgetFolder();
}  // namespace dialogseam

}  // namespace widgets
