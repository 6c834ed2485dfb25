// The program's windows as a client of a real Wayland compositor (run by
// on-compositor.sh), with keys sent through the compositor's own remote input
// (compositorkeys.h): where the keyboard goes after a create, that the
// preview covers no part of the form, Esc and the draft the close keeps, a
// save through the real dialog, and that every modal window belongs to its
// window and keeps the keyboard while it shows.
// There the compositor, not the program, decides which window is active and
// which is on top.
#include "drafts/draft.h"
#include "platform/inputmethod.h"
#include "tests/gui/fixture.h"
#include "tests/wayland/compositorkeys.h"
#include "widgets/dialogs.h"

#include <QDBusConnection>
#include <QDBusReply>
#include <QDeadlineTimer>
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

// Switches fcitx5's input method for the focused input context on or off,
// as its own controller does for fcitx5-remote -o and -c.
void setFcitx5State(bool on)
{
    callOnSessionBus(QStringLiteral("org.fcitx.Fcitx5"), QStringLiteral("/controller"),
                     QStringLiteral("org.fcitx.Fcitx.Controller1"),
                     on ? QStringLiteral("Activate") : QStringLiteral("Deactivate"));
}

// Waits up to 3 s for fcitx5's state to be want; returns the state it had.
int waitForFcitx5State(int want)
{
    QDeadlineTimer deadline(3000);
    int state = fcitx5State();
    while (state != want && !deadline.hasExpired()) {
        QTest::qWait(50);
        state = fcitx5State();
    }
    return state;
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
// another, whether it is active, its caption and its place on the screen,
// frame included.
struct CompositorWindow {
    int stackingOrder = -1;
    bool transient = false;
    bool active = false;
    QString caption;
    QRect frame;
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
            if (fields.size() == 8)
                // kwin marks a caption another window has too with " <2>".
                list.push_back(
                    {fields[0].toInt(), fields[1] == QLatin1String("transient"),
                     fields[2] == QLatin1String("active"),
                     QString(fields[3]).remove(QRegularExpression(QStringLiteral(" <\\d+>$"))),
                     QRect(fields[4].toInt(), fields[5].toInt(), fields[6].toInt(), fields[7].toInt())});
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
            "        c.active ? 'active' : '-', c.caption, c.frameGeometry.x, c.frameGeometry.y,\n"
            "        c.frameGeometry.width, c.frameGeometry.height].join('\\t')).join('\\n'));\n")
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
    void previewCoversNoPartOfTheForm();
    void escAndTheDraft();
    void saveThroughTheDialog();
    void modalWindowsKeepTheKeyboard_data();
    void modalWindowsKeepTheKeyboard();
    void japaneseInputWithoutHandSetVariables();
    void switchGoesOutOnlyWhereTaken();
    void mozcSwitchedOnEntry();
    void kanaThroughMozcCutAt46Bytes();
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
            // Its close box; docked, the first show again.
            if (previewWindow()->isDocked())
                previewWindow()->hide();
            else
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
        QTRY_VERIFY(previewWindow()->isVisible() && previewWindow()->window()->windowHandle()->isExposed());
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

void WaylandTest::previewCoversNoPartOfTheForm()
{
    if (!previewWindow()->isDocked())
        QSKIP("the preview has a window of its own (BUNZORA_PREVIEW=window): the compositor places it");
    const QSize before = mainWindow()->size();
    fieldEdits()[0]->setFocus();
    QTRY_COMPARE(QGuiApplication::focusWindow(), mainWindow()->windowHandle());
    keys->type(QStringLiteral("tool"));
    keys->tap(KEY_ENTER);
    QTRY_VERIFY(previewWindow()->isVisible());

    // The one window, as the compositor has it, widened by the preview,
    // which lies to the right of the form, over none of it.
    const int wider = before.width() + previewWindow()->width();
    QTRY_COMPARE(mainWindow()->windowHandle()->size(), QSize(wider, before.height()));
    const QRect form(mainWindow()->client()->mapTo(mainWindow(), QPoint(0, 0)),
                     mainWindow()->client()->size());
    const QRect preview(previewWindow()->mapTo(mainWindow(), QPoint(0, 0)), previewWindow()->size());
    QCOMPARE(preview.left(), form.right() + 1);
    QVERIFY(!preview.intersects(form));
    QVERIFY(mainWindow()->rect().contains(preview));
    QVERIFY(previewWindow()->window()->windowHandle()->isExposed());
    // kwin takes the new size with the window's next frame: asked again
    // until it has it, for a few seconds at most.
    QDeadlineTimer deadline(5000);
    for (;;) {
        WindowReport report;
        if (!activateMainWindowThroughTheCompositor(report))
            break;
        QTRY_VERIFY(report.windows);
        QCOMPARE(report.windows->size(), std::size_t(1));
        const int width = report.windows->front().frame.width();
        if (width >= wider)
            break;
        QVERIFY2(!deadline.hasExpired(),
                 qPrintable(QStringLiteral("kwin has the window %1 wide").arg(width)));
        QTest::qWait(100);
    }
    keys->type(QStringLiteral("zz"));
    QTRY_VERIFY(explanationBox()->toPlainText().endsWith(QStringLiteral("zz")));
}

void WaylandTest::escAndTheDraft()
{
    fieldEdits()[0]->setFocus();
    QTRY_COMPARE(QGuiApplication::focusWindow(), mainWindow()->windowHandle());
    keys->type(QStringLiteral("tool"));
    keys->tap(KEY_ENTER);
    QTRY_VERIFY(previewWindow()->isVisible());
    QTest::qWait(300);

    // Esc in the preview closes nothing, docked or not.
    if (previewWindow()->isDocked()) {
        previewWindow()->previewBox->setFocus();
        keys->tap(KEY_ESC);
        keys->type(QStringLiteral("x"));
        QTRY_VERIFY(previewWindow()->previewBox->toPlainText().contains(QLatin1Char('x')));
        QCOMPARE(fx->ends, 0);
    }
    // Esc in a field closes the program; the close keeps the form as a draft.
    const std::string shown = previewWindow()->previewBox->textBytes();
    fieldEdits()[2]->setFocus();
    QTRY_COMPARE(QGuiApplication::focusWindow(), mainWindow()->windowHandle());
    keys->tap(KEY_ESC);
    QTRY_COMPARE(fx->ends, 1);
    const std::optional<std::string> bytes = drafts::readFile(MainWindowSeam::draftPath(*mainWindow()));
    QVERIFY(bytes);
    const std::optional<drafts::Draft> d = drafts::parse(*bytes);
    QVERIFY(d);
    QCOMPARE(d->fields[0], std::string("tool"));
    QVERIFY(d->previewShown);
    QCOMPARE(d->preview, shown);
}

void WaylandTest::saveThroughTheDialog()
{
    // The dialog offers Readme.txt in the folder the dialogs were last used
    // in: the test's own, never the user's Documents.
    widgets::rememberDialogFolder(fx->path(QString()));
    widgets::setBoxHook({});

    fieldEdits()[0]->setFocus();
    QTRY_COMPARE(QGuiApplication::focusWindow(), mainWindow()->windowHandle());
    keys->type(QStringLiteral("tool"));
    keys->tap(KEY_ENTER);
    QTRY_VERIFY(previewWindow()->isVisible());
    QTest::qWait(300);

    bool shown = false;
    whenModalShows([&](QWidget* modal) {
        const QPointer<QWidget> closing(modal);
        const auto closeIfLeft = qScopeGuard([&] {
            if (!shown && closing)
                QMetaObject::invokeMethod(closing, "reject");
        });
        QCOMPARE(modal->objectName(), QStringLiteral("SaveDialog1"));
        // The preview's, whether docked in the main window or its own.
        QCOMPARE(modal->windowHandle()->transientParent(), previewWindow()->window()->windowHandle());
        QTRY_COMPARE(QGuiApplication::focusWindow(), modal->windowHandle());
        shown = true;
        keys->tap(KEY_ENTER);
    });
    // Ctrl+S from the explanation box, where the keyboard stayed; the
    // preview window of its own has it only in its window.
    if (!previewWindow()->isDocked()) {
        previewWindow()->activateWindow();
        QTRY_COMPARE(QGuiApplication::focusWindow(), previewWindow()->windowHandle());
    }
    keys->tap(KEY_S, KEY_LEFTCTRL);
    QTRY_VERIFY(shown);
    QTRY_VERIFY(!QApplication::activeModalWidget());
    QTRY_COMPARE(WindowsFixture::bytesOf(fx->path(QStringLiteral("Readme.txt"))),
                 previewWindow()->previewBox->textBytes());
    QVERIFY(fx->boxes.empty());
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

void WaylandTest::switchGoesOutOnlyWhereTaken()
{
    // fcitx5 is reached through Qt's fcitx module (chosen on mutter when
    // fcitx5 runs, unless the module is missing: BUNZORA_TEST_NO_MODULE
    // stands for that), or through the compositor's text input, which Qt
    // speaks on kwin only. Anywhere else a switch would act on nothing.
    namespace seam = platform::inputmethodseam;
    const bool fcitx5 = qEnvironmentVariableIsSet("BUNZORA_TEST_FCITX5");
    const bool kwin = qEnvironmentVariable("BUNZORA_TEST_COMPOSITOR") == QLatin1String("kwin");
    const bool taken = fcitx5 && (kwin || chosenModule == QLatin1String("fcitx"));

    explanationBox()->setFocus();
    QTRY_COMPARE(QGuiApplication::focusWindow(), mainWindow()->windowHandle());
    const int requests = seam::requestCount();
    const int calls = seam::frameworkCallCount();
    for (QLineEdit* edit : fieldEdits()) {
        const int asked = seam::requestCount();
        edit->setFocus(Qt::TabFocusReason);
        QTRY_COMPARE(seam::requestCount(), asked + 1);
    }
    QTest::qWait(200);
    QCOMPARE(seam::requestCount(), requests + 9);
    if (taken)
        QVERIFY(seam::frameworkCallCount() > calls);
    else
        QCOMPARE(seam::frameworkCallCount(), calls);
}

void WaylandTest::mozcSwitchedOnEntry()
{
    if (!qEnvironmentVariableIsSet("BUNZORA_TEST_MOZC"))
        QSKIP("fcitx5 with Mozc is not running (on-compositor.sh --mozc starts it)");
    // fcitx5's state: 2 with Mozc on, 1 off (the US keyboard).
    QCOMPARE(waitForFcitx5State(2), 2);  // field 1, where the program starts

    // The controls in Tab order, fields 1 to 9 and the explanation box, and
    // the state each asks on entry.
    std::vector<QWidget*> controls;
    for (QLineEdit* edit : fieldEdits())
        controls.push_back(edit);
    controls.push_back(explanationBox());
    const int want[] = {2, 1, 2, 2, 1, 1, 2, 2, 2, 2};
    const int count = static_cast<int>(controls.size());

    // Each control from off (1) and from on (2), by Tab, a click or
    // Shift+Tab, each route about as often.
    enum Route { Tab, Click, BackTab };
    const char* const routeNames[] = {"Tab", "a click", "Shift+Tab"};
    const Route fromOff[] = {Tab, Click, BackTab, Tab, Click, BackTab, Tab, Click, BackTab, Tab};
    const Route fromOn[] = {Click, BackTab, Tab, Click, BackTab, Tab, Click, BackTab, Tab, Click};
    // kwin 5.27 with fcitx5 as its input method hands Shift+Tab on to Qt's
    // text input (v2) as a plain Tab at times, and always with Mozc on: a
    // fault of theirs the program cannot mend. There each Shift+Tab entry is
    // taken by a click instead.
    const bool shiftTabArrives = qEnvironmentVariable("BUNZORA_TEST_COMPOSITOR") != QLatin1String("kwin");
    QStringList failures;
    for (int i = 0; i < count; ++i) {
        for (const int from : {1, 2}) {
            Route route = from == 1 ? fromOff[i] : fromOn[i];
            if (route == BackTab && !shiftTabArrives)
                route = Click;
            const QString entry = QStringLiteral("%1 by %2 from %3")
                                      .arg(controls[i]->objectName(), QLatin1String(routeNames[route]))
                                      .arg(from);
            // The focus first in the control the route starts from (Tab:
            // the one before, Shift+Tab: the one after, a click: any other),
            // and the state set there once its own switch has settled: it
            // belongs to the window's input context and carries over.
            const int start = route == Tab ? (i + count - 1) % count : (i + 1) % count;
            controls[start]->setFocus(Qt::OtherFocusReason);
            waitForFcitx5State(want[start]);
            QTest::qWait(300);
            setFcitx5State(from == 2);
            QCOMPARE(waitForFcitx5State(from), from);

            switch (route) {
            case Tab:
                // Field 1 is reached from the explanation box through the six
                // insertion buttons, which leave the input method alone; each
                // Tab once the last one has moved the focus, as a user who
                // watches it goes.
                for (int n = i == 0 ? 7 : 1; n > 0; --n) {
                    const QWidget* before = QApplication::focusWidget();
                    keys->tap(KEY_TAB);
                    if (n > 1 &&
                        !QTest::qWaitFor([before] { return QApplication::focusWidget() != before; }, 1000))
                        break;  // the focus check below says where it stopped
                }
                break;
            case BackTab:
                keys->tap(KEY_TAB, KEY_LEFTSHIFT);
                break;
            case Click: {
                QString problem;
                QVERIFY2(keys->click(controls[i], problem),
                         qPrintable(entry + QStringLiteral(": ") + problem));
                break;
            }
            }
            if (!QTest::qWaitFor([&] { return controls[i]->hasFocus(); }, 3000)) {
                QWidget* focus = QApplication::focusWidget();
                failures << QStringLiteral("%1: the focus went to %2")
                                .arg(entry, focus ? focus->objectName() : QStringLiteral("no control"));
                continue;
            }
            const int state = waitForFcitx5State(want[i]);
            if (state != want[i])
                failures
                    << QStringLiteral("%1: fcitx5's state %2, want %3").arg(entry).arg(state).arg(want[i]);
        }
    }
    QVERIFY2(failures.isEmpty(), qPrintable(failures.join(QStringLiteral("; "))));
}

void WaylandTest::kanaThroughMozcCutAt46Bytes()
{
    if (!qEnvironmentVariableIsSet("BUNZORA_TEST_MOZC"))
        QSKIP("fcitx5 with Mozc is not running (on-compositor.sh --mozc starts it)");
    QLineEdit* field9 = fieldEdits()[8];
    QString problem;
    QVERIFY2(keys->click(field9, problem), qPrintable(problem));
    QTRY_VERIFY(field9->hasFocus());
    QCOMPARE(waitForFcitx5State(2), 2);

    // 28 kana as romaji, committed with Enter: あいうえお かきくけこ
    // さしすせそ たちつてと なにぬねの はひふ.
    keys->type(QStringLiteral("aiueokakikukekosasisusesotatitutetonaninunenohahihu"));
    keys->tap(KEY_ENTER);
    // The field keeps what fits in 46 bytes of Shift-JIS: the first 23.
    const QString kept = QStringLiteral("あいうえおかきくけこさしすせそたちつてとなにぬ");
    QTRY_COMPARE(field9->text(), kept);
    QCOMPARE(bridge::sjisqt::encode(field9->text()).size(), std::size_t(46));
    // Nothing of it was left uncommitted, nor typed on as letters.
    QTest::qWait(300);
    QCOMPARE(field9->text(), kept);
}

int main(int argc, char** argv)
{
    // As the program does, before its application starts.
    if (!qEnvironmentVariableIsSet("BUNZORA_TEST_NO_MODULE"))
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
