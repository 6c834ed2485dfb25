// Shared set-up of the window tests: the application as the program sets it
// up, a temporary folder standing in for the executable's folder (so the
// settings file lands there), and the seams that record boxes and the end of
// the application instead of acting on them.
#pragma once

#include "about/AboutDialog.h"
#include "bridge/inifile.h"
#include "bridge/sjisqt.h"
#include "platform/system.h"
#include "preview/PreviewWindow.h"
#include "readme/readme.h"
#include "shell/MainWindow.h"
#include "shell/MainWindowSeam.h"
#include "shell/Startup.h"
#include "widgets/boxes.h"
#include "widgets/dialogs.h"
#include "widgets/fonts.h"
#include "widgets/textbox.h"

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <array>
#include <csignal>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#ifndef _WIN32  // inChild() below; the window tests under Wine need none of it
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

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
// A window of its own, or docked in the main window.
inline PreviewWindow* previewWindow()
{
    if (auto* own = topLevelWindow<PreviewWindow>("Form2"))
        return own;
    return mainWindow() ? mainWindow()->findChild<PreviewWindow*>(QStringLiteral("Form2")) : nullptr;
}
inline AboutDialog* aboutDialog()
{
    return topLevelWindow<AboutDialog>("AboutBox");
}

// The main window's controls, found by their object names (the map at the
// top of MainWindow.h); null when there is none. The form's first: a docked
// preview has its own Memo1 and BitBtn1 in the same window.
template <class C>
C* control(const QString& name, const MainWindow* window = mainWindow())
{
    if (!window)
        return nullptr;
    if (C* inForm = window->client()->findChild<C*>(name))
        return inForm;
    return window->findChild<C*>(name);
}
// The notice in window and what it says, or nothing when none shows (told as
// the window closes, it stays shown within the hidden window).
inline QString shownNotice(QWidget* window)
{
    auto* notice = window->findChild<QWidget*>(QStringLiteral("notice"), Qt::FindDirectChildrenOnly);
    if (!notice || !notice->isVisibleTo(window))
        return {};
    return QAccessible::queryAccessibleInterface(notice)->text(QAccessible::Name);
}

// Hides the notice in window, so that the next one shows whether it is told.
inline void hideNotice(QWidget* window)
{
    if (auto* notice = window->findChild<QWidget*>(QStringLiteral("notice"), Qt::FindDirectChildrenOnly))
        notice->hide();
}

inline std::array<QLineEdit*, 9> fieldEdits(const MainWindow* window = mainWindow())
{
    std::array<QLineEdit*, 9> edits{};
    for (std::size_t i = 0; i < edits.size(); ++i)
        edits[i] = control<QLineEdit>(QStringLiteral("Edit%1").arg(i + 1), window);
    return edits;
}
inline std::array<QLabel*, 10> labelPanels()
{
    std::array<QLabel*, 10> panels{};
    for (std::size_t i = 0; i < panels.size(); ++i)
        panels[i] = control<QLabel>(QStringLiteral("Panel%1").arg(i + 1));
    return panels;
}
inline TextBox* explanationBox(const MainWindow* window = mainWindow())
{
    return control<TextBox>(QStringLiteral("Memo1"), window);
}
// ■ ● 【 】 ※ 日付 Ver, in their Tab order.
inline std::array<QPushButton*, 6> insertButtons()
{
    std::array<QPushButton*, 6> buttons{};
    for (std::size_t i = 0; i < buttons.size(); ++i)
        buttons[i] = control<QPushButton>(QStringLiteral("Button%1").arg(i + 2));
    return buttons;
}
inline QPushButton* createButton()
{
    return control<QPushButton>(QStringLiteral("BitBtn1"));
}
inline QPushButton* closeButton()
{
    return control<QPushButton>(QStringLiteral("BitBtn3"));
}
inline QMenu* fileMenu()
{
    return control<QMenu>(QStringLiteral("File1"));
}
inline QMenu* draftMenu()
{
    return control<QMenu>(QStringLiteral("Recent1"));
}
inline QAction* openAction()
{
    return control<QAction>(QStringLiteral("Open1"));
}
inline QAction* exitAction()
{
    return control<QAction>(QStringLiteral("Exit1"));
}
inline QAction* aboutAction()
{
    return control<QAction>(QStringLiteral("About1"));
}

struct Box {
    widgets::BoxKind kind;
    QString text;
};

class WindowsFixture {
public:
    WindowsFixture()
    {
        QCoreApplication::setApplicationName(QStringLiteral("Bunzora"));
        QApplication::setQuitOnLastWindowClosed(false);
        widgets::installFontSubstitutes();
        platform::setExecutablePathHook([this] { return dir.filePath(QStringLiteral("bunzora")); });
        widgets::setBoxHook([this](widgets::BoxKind k, const QString& t) { boxes.push_back({k, t}); });
        platform::setEndApplicationHook([this] { ++ends; });
        // Every test starts where a new run does: no dialog folder chosen.
        widgets::dialogseam::forgetFolder();
    }
    ~WindowsFixture()
    {
        destroyWindows();
        platform::setExecutablePathHook({});
        widgets::setBoxHook({});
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
        widgets::dialogseam::setNextAnswer(path);
        openAction()->trigger();
    }
    static void save(const QString& path)
    {
        widgets::dialogseam::setNextAnswer(path);
        QTest::mouseClick(previewWindow()->saveButton, Qt::LeftButton);
    }

    // Fills a field or box from Shift-JIS bytes.
    static void setField(int n, const std::string& bytes)
    {
        fieldEdits()[n - 1]->setText(bridge::sjisqt::decode(bytes));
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
    for (QLineEdit* e : fieldEdits())
        v.push_back(bridge::sjisqt::encode(e->text()));
    return v;
}

#ifndef _WIN32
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
#endif

// Renders a window to a PNG under the build folder, for a person to look at.
inline void renderWindow(QWidget* w, const QString& name)
{
    const QString folder = QStringLiteral(SCREENSHOT_DIR);
    QDir().mkpath(folder);
    w->grab().save(folder + QLatin1Char('/') + name + QStringLiteral(".png"));
}
