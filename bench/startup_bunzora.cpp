// The program's start-up exactly as its entry makes it (the application, the
// font substitutes, the main window filled from the settings, the hidden
// preview window, the main window shown), ending at the first idle moment of
// the event loop.
#include "Unit1.h"
#include "Unit2.h"
#include "fonts.h"
#include "idle.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Bunzora"));
    platform::installFontSubstitutes();
    QApplication::setQuitOnLastWindowClosed(false);

    auto* form1 = new TForm1;
    auto* form2 = new TForm2;
    (void)form2;
    form1->show();
    reportFirstIdleAndQuit();
    const int rc = QApplication::exec();
    delete Form2;
    delete form1;
    return rc;
}
