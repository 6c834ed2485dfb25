// The baseline of the start-up: a minimal Qt Widgets program whose one window
// shows one label of Japanese text, ending at the first idle moment of the
// event loop. Showing text makes the toolkit load its fonts and find one with
// Japanese glyphs, as the program's windows must; an empty window would skip
// all of that and make any program with text look slow.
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
