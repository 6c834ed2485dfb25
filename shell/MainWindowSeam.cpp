/*
 * Forwards each test call to the main window's private members as its friend: the draft calls go
 * to the window's drafts' keeper, and the open dialog's remembered name is read or set directly.
 */
#include "shell/MainWindowSeam.h"

#include "shell/DraftKeeper.h"
#include "shell/MainWindow.h"

void MainWindowSeam::keepDraft(MainWindow& window, bool force, bool wait)
{
    // Needs the keeper that the window's constructor creates, since drafts_ starts as null.
    window.drafts_->keep(force, wait);
}

void MainWindowSeam::setKeepsDrafts(MainWindow& window, bool on)
{
    window.drafts_->setEnabled(on);
}

void MainWindowSeam::setDraftDelay(MainWindow& window, int ms)
{
    window.drafts_->setDelay(ms);
}

std::string MainWindowSeam::draftPath(const MainWindow& window)
{
    return window.drafts_->path();
}

QString MainWindowSeam::lastOpenedPath(const MainWindow& window)
{
    return window.lastOpenedPath;
}

void MainWindowSeam::setLastOpenedPath(MainWindow& window, const QString& path)
{
    window.lastOpenedPath = path;
}
