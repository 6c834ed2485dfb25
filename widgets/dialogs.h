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
    bool hideFilterPatterns = false;  // show only each entry's name
};

// Runs the dialog modally; the chosen file's full path, or nothing when the
// user cancelled.
std::optional<QString> runFileDialog(QWidget* parent, const FileDialogSetup& setup);

// Test seam.
namespace dialogseam {
// The next dialog is not shown; it answers with this path (nullopt: cancel).
void setNextAnswer(std::optional<QString> path);
// The setup of the last dialog run (shown or answered).
FileDialogSetup lastSetup();
int runCount();
}  // namespace dialogseam

}  // namespace widgets
