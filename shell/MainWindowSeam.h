// Test seam of the main window: the little that tests and benchmarks reach
// in it beyond its controls (which they find by object name). The program's
// own code does not use it.
#pragma once

#include <QString>
#include <string>

class MainWindow;

class MainWindowSeam {
public:
    // Writes the form as this session's draft (MainWindow::keepDraft).
    static void keepDraft(MainWindow& window, bool force = false, bool wait = true);
    // Drafts off (no timer, no file) or on again.
    static void setKeepsDrafts(MainWindow& window, bool on);
    // How long after a change the form is kept as a draft at most (2000 ms).
    static void setDraftDelay(MainWindow& window, int ms);
    // This session's draft file.
    static std::string draftPath(const MainWindow& window);
    // The initial file name of the next open dialog.
    static QString lastOpenedPath(const MainWindow& window);
    static void setLastOpenedPath(MainWindow& window, const QString& path);
};
