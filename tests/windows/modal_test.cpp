// The program's modal windows (the about window, the message box, the error
// box, the open and save dialogs): once one closes, the window that had the
// keyboard has it again, with the focus where it was; the boxes sit in the
// middle of the screen by their outer frame. Both only mean something on a
// real X server, with and without a window manager, where they run.
#include "fixture.h"

#include <QFileDialog>
#include <QMessageBox>
#include <QScreen>
#include <QTimer>

using namespace std::string_literals;

namespace {

struct Seen {
    QString kind;  // the modal window's class
    bool shown = false;
    QPoint centreOffset;
};

// Waits (inside the modal window's own event loop) for the next modal window
// to show and be drawn, notes what it is and where, and closes it with key.
// A watchdog closes whatever is modal after 20 s, so a fault cannot hang the
// test.
void closeNextModalWith(Qt::Key key, Seen& seen)
{
    auto* poll = new QTimer(qApp);
    auto* waited = new int(0);
    QObject::connect(poll, &QTimer::timeout, qApp, [poll, waited, key, &seen] {
        QWidget* modal = QApplication::activeModalWidget();
        ++*waited;
        if (*waited > 400) {
            poll->deleteLater();
            delete waited;
            if (modal)
                modal->close();
            return;
        }
        if (!modal || !modal->windowHandle() || !modal->windowHandle()->isExposed())
            return;
        // Under a window manager: once it has framed and activated the box,
        // and the box has had the time to centre itself by that frame.
        if (QGuiApplication::platformName() == QLatin1String("xcb") && !modal->isActiveWindow() && *waited < 40)
            return;
        if (*waited < 10)
            return;
        poll->deleteLater();
        delete waited;
        seen.shown = true;
        seen.kind = QString::fromLatin1(modal->metaObject()->className());
        seen.centreOffset = modal->frameGeometry().center() - modal->screen()->geometry().center();
        QWidget* target = modal->focusWidget() ? modal->focusWidget() : modal;
        QTest::keyClick(target, key);
    });
    poll->start(50);
}

}  // namespace

class ModalTest : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        fx = std::make_unique<WindowsFixture>();
        // The real boxes, not the fixture's record of them.
        platform::setBoxHook({});
        fx->start();
    }
    void cleanup() { fx.reset(); }

    void keyboardReturnsAfterEachModalWindow_data();
    void keyboardReturnsAfterEachModalWindow();
    void boxesCentredOnTheScreen_data();
    void boxesCentredOnTheScreen();

private:
    std::unique_ptr<WindowsFixture> fx;
};

void ModalTest::keyboardReturnsAfterEachModalWindow_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("kind");
    QTest::newRow("about window, Enter") << "about" << int(Qt::Key_Return) << "AboutDialog";
    QTest::newRow("message box, Esc") << "message" << int(Qt::Key_Escape) << "QMessageBox";
    QTest::newRow("message box, Enter") << "message" << int(Qt::Key_Return) << "QMessageBox";
    QTest::newRow("error box, Enter") << "error" << int(Qt::Key_Return) << "QMessageBox";
    QTest::newRow("open dialog, Esc") << "open" << int(Qt::Key_Escape) << "QFileDialog";
    QTest::newRow("save dialog, Esc") << "save" << int(Qt::Key_Escape) << "QFileDialog";
}

void ModalTest::keyboardReturnsAfterEachModalWindow()
{
    QFETCH(QString, command);
    QFETCH(int, key);
    QFETCH(QString, kind);

    // The window and control that have the keyboard when the command runs.
    QWidget* window = mainWindow();
    QWidget* focus = mainWindow()->fieldEdits[2];
    if (command == QLatin1String("save")) {
        mainWindow()->createReadme();
        previewWindow()->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(previewWindow()));
        window = previewWindow();
        focus = previewWindow()->previewBox;
    }
    focus->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), focus);

    Seen seen;
    closeNextModalWith(static_cast<Qt::Key>(key), seen);
    if (command == QLatin1String("about")) {
        mainWindow()->aboutAction->trigger();
    } else if (command == QLatin1String("message")) {
        const QString path = fx->path(QStringLiteral("not-ours.txt"));
        WindowsFixture::writeBytes(path, "just a text\r\n");
        WindowsFixture::open(path);
    } else if (command == QLatin1String("error")) {
        WindowsFixture::open(fx->path(QStringLiteral("missing.txt")));
    } else if (command == QLatin1String("open")) {
        mainWindow()->openAction->trigger();
    } else {
        previewWindow()->saveShortcut->trigger();
    }
    QVERIFY(seen.shown);
    QCOMPARE(seen.kind, kind);

    QTRY_VERIFY(window->isActiveWindow());
    QTRY_COMPARE(QApplication::focusWidget(), focus);
    QCOMPARE(QGuiApplication::focusWindow(), window->windowHandle());
}

void ModalTest::boxesCentredOnTheScreen_data()
{
    QTest::addColumn<QString>("command");
    QTest::newRow("message box") << "message";
    QTest::newRow("error box") << "error";
}

void ModalTest::boxesCentredOnTheScreen()
{
    QFETCH(QString, command);
    Seen seen;
    closeNextModalWith(Qt::Key_Return, seen);
    if (command == QLatin1String("message")) {
        const QString path = fx->path(QStringLiteral("not-ours.txt"));
        WindowsFixture::writeBytes(path, "just a text\r\n");
        WindowsFixture::open(path);
    } else {
        WindowsFixture::open(fx->path(QStringLiteral("missing.txt")));
    }
    QVERIFY(seen.shown);
    QVERIFY2(seen.centreOffset.manhattanLength() <= 2,
             qPrintable(QStringLiteral("off centre by %1,%2").arg(seen.centreOffset.x()).arg(seen.centreOffset.y())));
}

QTEST_MAIN(ModalTest)
#include "modal_test.moc"
