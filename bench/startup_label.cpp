// A reference for the start-up: the minimal program plus one label of
// Japanese text, so the toolkit's own cost of preparing fonts and laying out
// Japanese text shows apart from the program's.
#include "idle.h"

#include <QApplication>
#include <QLabel>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QLabel window(QStringLiteral("【ソフト名】作成"));
    window.show();
    reportFirstIdleAndQuit();
    return QApplication::exec();
}
