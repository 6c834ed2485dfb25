#include "shell/MainWindowSeam.h"

#include "shell/MainWindow.h"

void MainWindowSeam::keepDraft(MainWindow& window, bool force, bool wait)
{
    window.keepDraft(force, wait);
}

void MainWindowSeam::setKeepsDrafts(MainWindow& window, bool on)
{
    window.setKeepsDrafts(on);
}

void MainWindowSeam::setDraftDelay(MainWindow& window, int ms)
{
    window.draftTimer_.setInterval(ms);
}

std::string MainWindowSeam::draftPath(const MainWindow& window)
{
    return window.draftPath();
}

QString MainWindowSeam::lastOpenedPath(const MainWindow& window)
{
    return window.lastOpenedPath;
}

void MainWindowSeam::setLastOpenedPath(MainWindow& window, const QString& path)
{
    window.lastOpenedPath = path;
}
