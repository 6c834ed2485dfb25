// The baseline of the start-up: a minimal Qt Widgets program that shows one
// empty window, ending at the first idle moment of the event loop.
#include "idle.h"

#include <QApplication>
#include <QWidget>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QWidget window;
    window.show();
    reportFirstIdleAndQuit();
    return QApplication::exec();
}
