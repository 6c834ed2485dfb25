// The program entry: the application, the main window (placed and filled with
// the remembered values as it is created), the hidden preview window, and the
// event loop.
#include "Unit1.h"
#include "Unit2.h"
#include "fonts.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    // The application title: the taskbar entry and the caption of the boxes.
    QCoreApplication::setApplicationName(QStringLiteral("Bunzora"));
    platform::installFontSubstitutes();
    // The main window and the preview window end the program together.
    QApplication::setQuitOnLastWindowClosed(false);

    auto* form1 = new TForm1;
    auto* form2 = new TForm2;
    (void)form2;
    form1->show();
    const int rc = QApplication::exec();
    delete Form2;
    delete form1;
    return rc;
}
