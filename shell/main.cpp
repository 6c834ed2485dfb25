// The program entry: the command line, the application, the program's
// windows, and the event loop.
#include "MainWindow.h"
#include "Startup.h"

#include <QApplication>
#include <cstdio>
#include <string>
#include <vector>

namespace {
int print(std::FILE* stream, const QString& text, int status)
{
    std::fputs(text.toLocal8Bit().constData(), stream);
    return status;
}
}  // namespace

int main(int argc, char** argv)
{
    // --help and --version print and end before any window, so they work
    // without a display. Qt's own options are still in argv here and are
    // read again below, once QApplication has taken them out.
    QStringList raw;
    for (int i = 0; i < argc; ++i)
        raw << QString::fromLocal8Bit(argv[i]);
    if (const CommandLine early = parseCommandLine(raw);
        early.action == CommandLine::Action::Help || early.action == CommandLine::Action::Version)
        return print(stdout, early.message, 0);

    QApplication app(argc, argv);
    // argv without Qt's options now; its bytes give a file name that is not
    // UTF-8 as it is.
    const std::vector<std::string> argumentBytes(argv, argv + argc);
    const CommandLine command = parseCommandLine(QCoreApplication::arguments(), argumentBytes);
    if (command.action != CommandLine::Action::Run)
        return print(stderr, command.message, 2);
    const std::unique_ptr<MainWindow> window = startBunzora(command.nativeFile);
    return QApplication::exec();
}
