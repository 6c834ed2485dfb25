// The program entry: the command line, the application, the program's
// windows, and the event loop.
#include "platform/inputmethod.h"
#include "platform/nativepath.h"
#include "resources/pictures.h"
#include "shell/MainWindow.h"
#include "shell/Startup.h"

#include <QApplication>
#include <QByteArray>
#include <QList>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {
int print(std::FILE* stream, const QString& text, int status)
{
    std::fputs(text.toLocal8Bit().constData(), stream);
    return status;
}

// What is wrong when Qt cannot open the window system: the display it was
// given, or that none is set.
QString displayProblem()
{
    const QString platform = qEnvironmentVariable("QT_QPA_PLATFORM");
    const QString x11 = qEnvironmentVariable("DISPLAY");
    const QString wayland = qEnvironmentVariable("WAYLAND_DISPLAY");
    if (!platform.isEmpty() && !platform.startsWith(QLatin1String("xcb")) &&
        !platform.startsWith(QLatin1String("wayland")))
        return QStringLiteral("cannot start the window system platform %1").arg(platform);
    if (platform.startsWith(QLatin1String("wayland")) || (x11.isEmpty() && !wayland.isEmpty()))
        return QStringLiteral("cannot open the Wayland display %1")
            .arg(wayland.isEmpty() ? QStringLiteral("(none set)") : wayland);
    if (!x11.isEmpty())
        return QStringLiteral("cannot open display %1").arg(x11);
    return QStringLiteral("no display: set DISPLAY or WAYLAND_DISPLAY");
}

// While the application connects to the window system, Qt's messages are
// held back: when it cannot (Qt would end the program with an abort and
// several lines about plugins), one line naming the display is printed
// instead and the program ends with status 1. Otherwise the held messages
// are passed on.
QList<QPair<QtMsgType, QString>> heldMessages;
QtMessageHandler previousHandler = nullptr;

void holdMessages(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (type == QtFatalMsg) {
        std::fputs(QStringLiteral("bunzora: %1\n").arg(displayProblem()).toLocal8Bit().constData(), stderr);
        std::fflush(stderr);
        std::_Exit(1);
    }
    Q_UNUSED(context);
    heldMessages.append({type, message});
}

void passHeldMessages()
{
    qInstallMessageHandler(previousHandler);
    for (const auto& [type, message] : std::as_const(heldMessages)) {
        switch (type) {
        case QtDebugMsg:
            qDebug("%s", qUtf8Printable(message));
            break;
        case QtInfoMsg:
            qInfo("%s", qUtf8Printable(message));
            break;
        default:
            qWarning("%s", qUtf8Printable(message));
            break;
        }
    }
    heldMessages.clear();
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

    // Japanese input on a Wayland desktop whose compositor offers no text
    // input protocol Qt speaks: Qt's fcitx module, when fcitx5 runs.
    platform::chooseInputMethodModule();

    previousHandler = qInstallMessageHandler(holdMessages);
    QApplication app(argc, argv);
    passHeldMessages();

    // The program's icon on every window it opens (boxes and dialogs too),
    // and the desktop entry it belongs to, so docks and task bars show its
    // icon and group its windows under its menu entry.
    QApplication::setWindowIcon(pictures::windowIcon());
    QGuiApplication::setDesktopFileName(QStringLiteral("jp.example.bunzora"));

    // argv without Qt's options now; its bytes give a file name that is not
    // UTF-8 as it is.
    const std::vector<std::string> argumentBytes = platform::commandLineBytes(argc, argv);
    const CommandLine command = parseCommandLine(QCoreApplication::arguments(), argumentBytes);
    if (command.action != CommandLine::Action::Run)
        return print(stderr, command.message, 2);
    const std::unique_ptr<MainWindow> window = startBunzora(command.nativeFile);
    return QApplication::exec();
}
