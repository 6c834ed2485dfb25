// The program entry: the application, the program's windows, and the event
// loop. The program reads no command line.
#include "Startup.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    startBunzora();
    const int rc = QApplication::exec();
    destroyBunzoraWindows();
    return rc;
}
