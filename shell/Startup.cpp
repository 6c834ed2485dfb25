#include "shell/Startup.h"

#include "bridge/fileio.h"
#include "platform/system.h"
#include "preview/PreviewWindow.h"
#include "shell/MainWindow.h"
#include "widgets/errors.h"
#include "widgets/filedrop.h"
#include "widgets/fonts.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTimer>

#include <functional>
#include <utility>

namespace {

QString helpText(const QString& program)
{
    return QStringLiteral(
               "Usage: %1 [options] [FILE]\n"
               "Bunzora writes the readme text of a software release in Shift-JIS.\n"
               "\n"
               "  FILE           a readme text to open once the window shows\n"
               "  -h, --help     print this help and exit\n"
               "  -v, --version  print the version and exit\n"
               "\n"
               "Qt's own options (-style, -platform, -display, ...) are accepted too.\nSee bunzora(1).\n")
        .arg(program);
}

// Runs work once the event loop has first become idle, that is once the
// windows shown so far are laid out and painted: start-up work that no first
// paint needs waits there, so the window shows sooner.
void afterFirstPaint(QObject* context, std::function<void()> work)
{
    auto* dispatcher = QAbstractEventDispatcher::instance();
    auto* once = new QObject(context);
    QObject::connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, once,
                     [once, work = std::move(work)] {
                         QTimer::singleShot(0, once->parent(), work);
                         once->deleteLater();
                         QObject::disconnect(QAbstractEventDispatcher::instance(), nullptr, once, nullptr);
                     });
}

// The system's bytes of the argument that Qt decoded as argument: the last
// argument equal to it (the file name is the one argument not an option, and
// comes after any "--"). Empty when the raw arguments are not given.
std::string rawBytesOf(const QString& argument, const QStringList& arguments,
                       const std::vector<std::string>& rawArguments)
{
    if (rawArguments.size() != std::size_t(arguments.size()))
        return {};
    for (qsizetype i = arguments.size() - 1; i > 0; --i)
        if (arguments[i] == argument)
            return rawArguments[std::size_t(i)];
    return {};
}

}  // namespace

CommandLine parseCommandLine(const QStringList& arguments, const std::vector<std::string>& rawArguments)
{
    QCommandLineParser parser;
    // "-style" is one unknown option, not -s -t -y -l -e.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    const QCommandLineOption help(QStringList{QStringLiteral("h"), QStringLiteral("help")});
    const QCommandLineOption version(QStringList{QStringLiteral("v"), QStringLiteral("version")});
    parser.addOption(help);
    parser.addOption(version);
    const bool parsed = parser.parse(arguments);
    const QString program =
        arguments.isEmpty() ? QStringLiteral("bunzora") : QFileInfo(arguments.first()).fileName();

    CommandLine result;
    if (parser.isSet(help)) {
        result.action = CommandLine::Action::Help;
        result.message = helpText(program);
    } else if (parser.isSet(version)) {
        result.action = CommandLine::Action::Version;
        result.message = QStringLiteral("Bunzora %1\n").arg(QStringLiteral(BUNZORA_VERSION));
    } else if (!parsed) {
        result.action = CommandLine::Action::Error;
        result.message = parser.errorText();
    } else if (parser.positionalArguments().size() > 1) {
        result.action = CommandLine::Action::Error;
        result.message = QStringLiteral("only one file can be opened");
    } else if (parser.positionalArguments().size() == 1) {
        const QString file = parser.positionalArguments().first();
        if (file.isEmpty()) {
            result.action = CommandLine::Action::Error;
            result.message = QStringLiteral("the file name is empty");
        } else {
            // As the open dialog gives it: a full path.
            result.file = QDir::toNativeSeparators(QFileInfo(file).absoluteFilePath());
            result.nativeFile = platform::nativePath(result.file);
            // A name Qt could not decode as it is: its own bytes, made full.
            const std::string raw = rawBytesOf(file, arguments, rawArguments);
            if (!raw.empty() && platform::nativePath(file) != raw)
                result.nativeFile = raw.front() == '/' ? raw : platform::currentFolder() + '/' + raw;
        }
    }
    if (result.action == CommandLine::Action::Error)
        result.message = QStringLiteral("%1: %2\nTry '%1 --help'.\n").arg(program, result.message);
    return result;
}

std::unique_ptr<MainWindow> createBunzoraWindows()
{
    auto window = std::make_unique<MainWindow>();
    MainWindow* const main = window.get();
    const auto open = [main](const std::string& path) { widgets::guard([&] { main->openFile(path); }); };
    widgets::acceptFileDrops(main, open);
    widgets::acceptFileDrops(main->previewWindow(), open);
    return window;
}

std::unique_ptr<MainWindow> startBunzora(const QString& fileToOpen)
{
    return startBunzora(fileToOpen.isEmpty() ? std::string() : platform::nativePath(fileToOpen));
}

std::unique_ptr<MainWindow> startBunzora(const std::string& nativeFileToOpen)
{
    // The application title: the taskbar entry and the caption of the boxes.
    QCoreApplication::setApplicationName(QStringLiteral("Bunzora"));
    widgets::installFontSubstitutes();
    // The main window ends the program itself, once its close has gone through.
    QApplication::setQuitOnLastWindowClosed(false);

    std::unique_ptr<MainWindow> window = createBunzoraWindows();
    // SIGTERM and SIGHUP end the program as the end of the desktop session
    // does, the draft kept first, instead of killing it on the spot.
    MainWindow* const main = window.get();
    platform::whenSystemAsksToEnd(main, [main] { main->endWithoutStoring(); });
    window->showActive();
    // Qt's translations serve only its dialogs and boxes: they are loaded
    // after the first paint, or at once when a file opens at start and may
    // bring up a box.
    if (nativeFileToOpen.empty())
        afterFirstPaint(window.get(), [] { platform::installQtTranslations(); });
    else
        platform::installQtTranslations();
    if (!nativeFileToOpen.empty()) {
        QMetaObject::invokeMethod(
            main, [main, nativeFileToOpen] { widgets::guard([&] { main->openFile(nativeFileToOpen); }); },
            Qt::QueuedConnection);
    }
    return window;
}
