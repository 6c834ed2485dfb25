// Shared set-up of the window tests: the application as the program sets it
// up, a temporary folder standing in for the executable's folder (so the
// settings file lands there), and the seams that record boxes and the end of
// the application instead of acting on them.
#pragma once

#include "AboutDialog.h"
#include "MainWindow.h"
#include "PreviewWindow.h"
#include "Startup.h"
#include "boxes.h"
#include "dialogs.h"
#include "fonts.h"
#include "inifile.h"
#include "readme.h"
#include "sjisqt.h"
#include "system.h"
#include "textbox.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

// The program's windows, found by their object names among the top-level
// windows; null when there is none.
template <class W>
W* topLevelWindow(const char* name)
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == QLatin1String(name))
            if (auto* window = qobject_cast<W*>(w))
                return window;
    return nullptr;
}
inline MainWindow* mainWindow()
{
    return topLevelWindow<MainWindow>("Form1");
}
inline PreviewWindow* previewWindow()
{
    return topLevelWindow<PreviewWindow>("Form2");
}
inline AboutDialog* aboutDialog()
{
    return topLevelWindow<AboutDialog>("AboutBox");
}

struct Box {
    platform::BoxKind kind;
    QString text;
};

class WindowsFixture {
public:
    WindowsFixture()
    {
        QCoreApplication::setApplicationName(QStringLiteral("Bunzora"));
        QApplication::setQuitOnLastWindowClosed(false);
        platform::installFontSubstitutes();
        platform::setExecutablePathHook([this] { return dir.filePath(QStringLiteral("bunzora")); });
        platform::setBoxHook([this](platform::BoxKind k, const QString& t) { boxes.push_back({k, t}); });
        platform::setEndApplicationHook([this] { ++ends; });
    }
    ~WindowsFixture()
    {
        destroyWindows();
        platform::setExecutablePathHook({});
        platform::setBoxHook({});
        platform::setEndApplicationHook({});
    }

    // Starts the program's windows as the entry does: the main window (placed
    // and filled as it is created), which creates the hidden preview window;
    // the main window is shown.
    void start(bool show = true)
    {
        destroyWindows();
        createBunzoraWindows().release();  // destroyWindows() deletes it
        if (show) {
            mainWindow()->showActive();
            QVERIFY(QTest::qWaitForWindowActive(mainWindow()));
        }
    }

    void destroyWindows()
    {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        delete previewWindow();
        delete mainWindow();
    }

    QString settingsFile() const { return dir.filePath(QStringLiteral("bunzora.ini")); }
    QString path(const QString& name) const { return dir.filePath(name); }

    static std::string bytesOf(const QString& p)
    {
        QFile f(p);
        if (!f.open(QIODevice::ReadOnly))
            return {};
        return f.readAll().toStdString();
    }
    static void writeBytes(const QString& p, const std::string& bytes)
    {
        QFile f(p);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QCOMPARE(f.write(bytes.data(), static_cast<qint64>(bytes.size())), static_cast<qint64>(bytes.size()));
    }

    // Runs the open command, or the preview's save command, with its dialog
    // answered by path.
    static void open(const QString& path)
    {
        platform::dialogseam::setNextAnswer(path);
        mainWindow()->openAction->trigger();
    }
    static void save(const QString& path)
    {
        platform::dialogseam::setNextAnswer(path);
        QTest::mouseClick(previewWindow()->saveButton, Qt::LeftButton);
    }

    // Fills a field or box from Shift-JIS bytes.
    static void setField(int n, const std::string& bytes)
    {
        mainWindow()->fieldEdits[n - 1]->setText(sjisqt::decode(bytes));
    }

    QTemporaryDir dir;
    std::vector<Box> boxes;
    int ends = 0;
};

// The fixed lines and labels as bytes.
inline const std::string kSig(readme::kSignatureLine);
inline const std::string kSep(readme::kSeparatorLine);
inline std::string label(int n)
{
    return std::string(readme::kFields[static_cast<std::size_t>(n - 1)].label);
}

// The nine fields of the main window as bytes.
inline std::vector<std::string> fieldTexts()
{
    std::vector<std::string> v;
    for (QLineEdit* e : mainWindow()->fieldEdits)
        v.push_back(sjisqt::encode(e->text()));
    return v;
}

// Runs f in a child process (as an unprivileged user when we are root, and
// with a file-size limit when given) and returns its exit status; f returns
// 0 for success. For the failures that need another user or a full disk.
inline int inChild(const std::function<int()>& f, bool unprivileged, rlim_t fileSizeLimit = RLIM_INFINITY)
{
    const pid_t pid = fork();
    if (pid == 0) {
        if (unprivileged && geteuid() == 0) {
            if (setgid(65534) != 0 || setuid(65534) != 0)
                _exit(90);
        }
        if (fileSizeLimit != RLIM_INFINITY) {
            std::signal(SIGXFSZ, SIG_IGN);
            const rlimit lim{fileSizeLimit, fileSizeLimit};
            if (setrlimit(RLIMIT_FSIZE, &lim) != 0)
                _exit(91);
        }
        _exit(f());
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// Renders a window to a PNG under the build folder, for a person to look at.
inline void renderWindow(QWidget* w, const QString& name)
{
    const QString folder = QStringLiteral(SCREENSHOT_DIR);
    QDir().mkpath(folder);
    w->grab().save(folder + QLatin1Char('/') + name + QStringLiteral(".png"));
}
