// The program's start-up exactly as its entry makes it (the application, the
// font substitutes, the main window filled from the settings, the hidden
// preview window, the main window shown), ending at the first idle moment of
// the event loop.
#include "bench/idle.h"
#include "shell/MainWindow.h"
#include "shell/Startup.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const std::unique_ptr<MainWindow> window = startBunzora();
    reportFirstIdleAndQuit();
    return QApplication::exec();
}
