// The program's windows as a client of a real Wayland compositor (run by
// on-compositor.sh), with keys sent through the compositor's own remote input
// (compositorkeys.h): where the keyboard goes after a create, and that every
// modal window belongs to its window and keeps the keyboard while it shows.
// There the compositor, not the program, decides which window is active and
// which is on top.
#include "platform/inputmethod.h"
#include "tests/wayland/compositorkeys.h"
#include "tests/windows/fixture.h"

#include <QDBusConnection>
#include <QDBusReply>
#include <QPointer>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTemporaryFile>
#include <QTimer>
#include <QWindow>
#include <cstdio>
#include <linux/input-event-codes.h>
#include <optional>
#include <vector>

namespace {

std::unique_ptr<CompositorKeys> keys;
// The input method module the program chose before its application started.
QString chosenModule;

// fcitx5's state for the input context that has the focus: 0 when none has
// it (no module of fcitx5's reaches it), 1 off, 2 on.
int fcitx5State()
{
    QProcess remote;
    remote.start(QStringLiteral("fcitx5-remote"), QStringList());
    if (!remote.waitForFinished(5000))
        return -1;
    return remote.readAllStandardOutput().trimmed().toInt();
}

std::string explanationBytes()
{
    return explanationBox()->textBytes();
}
// Runs check once a modal window shows, from inside the modal window's own
// event loop, with that window.
void whenModalShows(std::function<void(QWidget*)> check)
{
    auto* poll = new QTimer(qApp);
    poll->setInterval(20);
    QObject::connect(poll, &QTimer::timeout, qApp, [poll, check] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || !modal->isVisible())
            return;
        poll->stop();
        poll->deleteLater();
        check(modal);
    });
    poll->start();
}

// What kwin's scripting reports of the program's windows: for each, its
// place in the stacking order (higher is above), whether it is transient for
// another, whether it is active, and its caption.
struct CompositorWindow {
    int stackingOrder = -1;
    bool transient = false;
    bool active = false;
    QString caption;
};

// Receives the report a kwin script sends back over the session bus.
class WindowReport : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "jp.example.bunzora.WindowReport")

public:
    std::optional<std::vector<CompositorWindow>> windows;

public slots:
    Q_SCRIPTABLE void report(const QString& text)
    {
        std::vector<CompositorWindow> list;
        for (const QString& line : text.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
            const QStringList fields = line.split(QLatin1Char('\t'));
            if (fields.size() == 4)
                // kwin marks a caption another window has too with " <2>".
                list.push_back({fields[0].toInt(), fields[1] == QLatin1String("transient"),
                                fields[2] == QLatin1String("active"),
                                QString(fields[3]).remove(QRegularExpression(QStringLiteral(" <\\d+>$")))});
        }
        windows = list;
    }
};

// Asks kwin, through its own scripting, to activate the main window, as a
// click on it would, and to report its windows right after. False when this
// compositor has no such interface.
bool activateMainWindowThroughTheCompositor(WindowReport& report)
{
    if (qEnvironmentVariable("BUNZORA_TEST_COMPOSITOR") != QLatin1String("kwin"))
        return false;
    QDBusConnection bus = QDBusConnection::sessionBus();
    bus.unregisterObject(QStringLiteral("/report"));
    if (!bus.registerObject(QStringLiteral("/report"), &report, QDBusConnection::ExportScriptableSlots))
        return false;
    QTemporaryFile script(QDir::tempPath() + QStringLiteral("/activate-XXXXXX.js"));
    if (!script.open())
        return false;
    script.write(
        QStringLiteral(
            "for (const c of workspace.clientList())\n"
            "    if (c.caption === 'Bunzora' && !c.transient) workspace.activeClient = c;\n"
            "callDBus('%1', '/report', 'jp.example.bunzora.WindowReport', 'report',\n"
            "    workspace.clientList().map(c => [c.stackingOrder, c.transient ? 'transient' : 'own',\n"
            "        c.active ? 'active' : '-', c.caption].join('\\t')).join('\\n'));\n")
            .arg(bus.baseService())
            .toUtf8());
    script.close();
    const QString kwin = QStringLiteral("org.kde.KWin");
    const QDBusReply<int> id =
        callOnSessionBus(kwin, QStringLiteral("/Scripting"), QStringLiteral("org.kde.kwin.Scripting"),
                         QStringLiteral("loadScript"), {script.fileName()});
    if (!id.isValid())
        return false;
    // kwin 5.27 puts a loaded script at /ID, later ones at /Scripting/ScriptID.
    const QString scriptInterface = QStringLiteral("org.kde.kwin.Script");
    for (const QString& path : {QStringLiteral("/%1"), QStringLiteral("/Scripting/Script%1")}) {
        const QString loaded = path.arg(id.value());
        if (callOnSessionBus(kwin, loaded, scriptInterface, QStringLiteral("run")).type() !=
            QDBusMessage::ErrorMessage) {
            callOnSessionBus(kwin, loaded, scriptInterface, QStringLiteral("stop"));
            return true;
        }
    }
    return false;
}

}  // namespace

class WaylandTest : public QObject {
    Q_OBJECT

    std::unique_ptr<WindowsFixture> fx;

private slots:
    void init()
    {
        fx = std::make_unique<WindowsFixture>();
        fx->start();
    }
    void cleanup() { fx.reset(); }

    void typingAfterCreateGoesToTheExplanation();
    void modalWindowsKeepTheKeyboard_data();
    void modalWindowsKeepTheKeyboard();
    void japaneseInputWithoutHandSetVariables();
};

void WaylandTest::typingAfterCreateGoesToTheExplanation()
{
    // The first create maps the preview window, the second finds it shown,
    // the third maps it anew after its close box hid it; the last maps it
    // anew while the author types on at once, keys arriving as the
    // compositor maps and activates the window.
    const struct {
        const char* name;
        bool hideFirst;
        QString typedAtOnce;
    } rounds[] = {{"first", false, {}},
                  {"shown", false, {}},
                  {"again", true, {}},
                  {"typed on at once", true, QStringLiteral("yyyyyy")}};
    for (const auto& round : rounds) {
        explanationBox()->setTextBytes("");
        fieldEdits()[0]->setFocus();
        if (round.hideFirst) {
            previewWindow()->windowHandle()->close();
            QTRY_VERIFY(!previewWindow()->isVisible());
        }
        QTRY_COMPARE(QGuiApplication::focusWindow(), mainWindow()->windowHandle());
        keys->type(QStringLiteral("tool"));
        keys->key(KEY_ENTER, true);
        keys->key(KEY_ENTER, false);
        for (int i = 0; i < round.typedAtOnce.size(); ++i) {
            QTest::qWait(5);
            keys->key(KEY_Y, true);
            keys->key(KEY_Y, false);
        }
        QTRY_VERIFY(previewWindow()->isVisible() && previewWindow()->windowHandle()->isExposed());
        // Whatever the compositor does with a newly mapped window, it does
        // right after mapping it.
        QTest::qWait(300);
        keys->type(QStringLiteral("zzz"));

        const QString typed = round.typedAtOnce + QStringLiteral("zzz");
        QTRY_VERIFY2(explanationBox()->toPlainText().endsWith(typed),
                     qPrintable(QStringLiteral("%1: the explanation box ends \"%2\", the preview \"%3\"")
                                    .arg(QLatin1String(round.name), explanationBox()->toPlainText().right(12),
                                         previewWindow()->previewBox->toPlainText().right(12))));
        QCOMPARE(explanationBytes(), "\r\n" + kSig + "\r\n" + typed.toStdString());
        // Not a key of it in the preview.
        const QString preview = previewWindow()->previewBox->toPlainText();
        QVERIFY2(!preview.contains(QStringLiteral("zz")) && !preview.contains(QStringLiteral("yy")),
                 round.name);
        QCOMPARE(QApplication::activeWindow(), static_cast<QWidget*>(mainWindow()));
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(explanationBox()));
    }
}

void WaylandTest::modalWindowsKeepTheKeyboard_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<int>("closeKey");
    QTest::newRow("about window") << QStringLiteral("AboutBox") << KEY_ENTER;
    QTest::newRow("open dialog") << QStringLiteral("OpenDialog1") << KEY_ESC;
    QTest::newRow("message box") << QStringLiteral("MessageBox") << KEY_ENTER;
}

void WaylandTest::modalWindowsKeepTheKeyboard()
{
    QFETCH(QString, window);
    QFETCH(int, closeKey);
    widgets::setBoxHook({});  // the real boxes

    explanationBox()->setFocus();
    QTRY_COMPARE(QGuiApplication::focusWindow(), mainWindow()->windowHandle());
    keys->type(QStringLiteral("ab"));
    QTRY_COMPARE(explanationBytes(), std::string("ab"));

    bool checked = false;
    whenModalShows([&](QWidget* modal) {
        // A failed check leaves the modal window: it is closed all the same,
        // or the test would wait inside it for ever.
        const QPointer<QWidget> closing(modal);
        const auto closeIfLeft = qScopeGuard([&] {
            if (!checked && closing)
                QMetaObject::invokeMethod(closing, "reject");
        });
        QCOMPARE(modal->objectName(), window);
        QVERIFY(modal->windowHandle());
        // Belongs to the main window: the compositor keeps it above it.
        QCOMPARE(modal->windowHandle()->transientParent(), mainWindow()->windowHandle());
        QTRY_COMPARE(QGuiApplication::focusWindow(), modal->windowHandle());
        // The main window asked for as a click would: the modal window keeps
        // the keyboard.
        WindowReport report;
        if (activateMainWindowThroughTheCompositor(report)) {
            QTRY_VERIFY(report.windows);
            // Still above the main window, which the compositor activated.
            const CompositorWindow* main = nullptr;
            const CompositorWindow* above = nullptr;
            for (const CompositorWindow& w : *report.windows) {
                if (!w.transient && w.caption == mainWindow()->windowTitle())
                    main = &w;
                if (w.transient && w.caption == modal->windowTitle())
                    above = &w;
            }
            QVERIFY2(main && above, "kwin reports no main window, or no modal window transient for it");
            QVERIFY2(above->stackingOrder > main->stackingOrder,
                     qPrintable(QStringLiteral("modal window at %1, main window at %2")
                                    .arg(above->stackingOrder)
                                    .arg(main->stackingOrder)));
            QTest::qWait(300);
            QTRY_COMPARE(QGuiApplication::focusWindow(), modal->windowHandle());
        }
        checked = true;
        keys->tap(closeKey);
    });
    if (window == QLatin1String("AboutBox")) {
        keys->tap(KEY_V, KEY_LEFTALT);
    } else if (window == QLatin1String("OpenDialog1")) {
        keys->tap(KEY_O, KEY_LEFTCTRL);
    } else {
        const QString plain = fx->path(QStringLiteral("plain.txt"));
        WindowsFixture::writeBytes(plain, "not a readme\r\n");
        QTimer::singleShot(0, mainWindow(), [plain] { mainWindow()->openFile(plain); });
    }
    QTRY_VERIFY(checked);
    QTRY_VERIFY(!QApplication::activeModalWidget());

    // The keyboard back where it was.
    QTRY_COMPARE(QGuiApplication::focusWindow(), mainWindow()->windowHandle());
    keys->type(QStringLiteral("cd"));
    QTRY_COMPARE(explanationBytes(), std::string("abcd"));
}

void WaylandTest::japaneseInputWithoutHandSetVariables()
{
    if (!qEnvironmentVariableIsSet("BUNZORA_TEST_FCITX5"))
        QSKIP("fcitx5 is not running (on-compositor.sh --fcitx5 starts it)");
    // mutter offers only text-input v3, which Qt 6.4 lacks: fcitx5 is
    // reached through Qt's fcitx module. kwin offers v2, which Qt speaks:
    // nothing is chosen.
    const bool textInputV3Only = qEnvironmentVariable("BUNZORA_TEST_COMPOSITOR") == QLatin1String("mutter");
    QCOMPARE(chosenModule, textInputV3Only ? QStringLiteral("fcitx") : QString());
    if (!textInputV3Only)
        return;
    explanationBox()->setFocus();
    QTRY_COMPARE(QGuiApplication::focusWindow(), mainWindow()->windowHandle());
    // The focused input context is the one Qt's fcitx module made for the
    // main window.
    QTRY_VERIFY(fcitx5State() > 0);
}

int main(int argc, char** argv)
{
    // As the program does, before its application starts.
    chosenModule = platform::chooseInputMethodModule();
    QApplication app(argc, argv);
    if (QGuiApplication::platformName() != QLatin1String("wayland")) {
        std::fprintf(stderr, "SKIP: not on a Wayland display (run under on-compositor.sh)\n");
        return 77;
    }
    QString problem;
    keys = CompositorKeys::open(problem);
    if (!keys) {
        std::fprintf(stderr, "SKIP: %s\n", qPrintable(problem));
        return 77;
    }
    WaylandTest test;
    const int status = QTest::qExec(&test, argc, argv);
    keys.reset();
    return status;
}

#include "wayland_test.moc"
