#include "Startup.h"

#include "Unit1.h"
#include "Unit2.h"
#include "fonts.h"

#include <QApplication>

void startBunzora()
{
    // The application title: the taskbar entry and the caption of the boxes.
    QCoreApplication::setApplicationName(QStringLiteral("Bunzora"));
    platform::installFontSubstitutes();
    // The main window ends the program itself, once its close has gone through.
    QApplication::setQuitOnLastWindowClosed(false);

    new TForm1;
    new TForm2;
    Form1->show();
}

void destroyBunzoraWindows()
{
    delete Form2;
    delete Form1;
}
