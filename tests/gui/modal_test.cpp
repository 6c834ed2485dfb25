// The program's modal windows (the about window, the message box, the error
// box, the open and save dialogs): once one closes, the window that had the
// keyboard has it again, with the focus where it was; the boxes sit in the
// middle of the screen by their outer frame. Both only mean something on a
// real X server, with and without a window manager, where they run.
#include "tests/gui/fixture.h"

#include <QFileDialog>
#include <QHeaderView>
#include <QMenu>
#include <QMessageBox>
#include <QScreen>
#include <QTimer>
#include <QTreeView>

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
// `ready` may hold the closing back until the window is as it wants it to be,
// and look at it.
void closeNextModalWith(Qt::Key key, Seen& seen, std::function<bool(QWidget*)> ready = {})
{
    auto* poll = new QTimer(qApp);
    auto* waited = new int(0);
    QObject::connect(poll, &QTimer::timeout, qApp, [poll, waited, key, &seen, ready] {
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
        if (QGuiApplication::platformName() == QLatin1String("xcb") && !modal->isActiveWindow() &&
            *waited < 40)
            return;
        if (*waited < 10 || (ready && !ready(modal)))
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
        widgets::setBoxHook({});
        fx->start();
    }
    void cleanup() { fx.reset(); }

    void keyboardReturnsAfterEachModalWindow_data();
    void keyboardReturnsAfterEachModalWindow();
    void boxesCentredOnTheScreen_data();
    void boxesCentredOnTheScreen();
    void fileDialogColumnsShowWhole();
    void activeAgainWhenAPopupOutlivesTheModalWindow();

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
    QWidget* focus = fieldEdits()[2];
    if (command == QLatin1String("save")) {
        createButton()->click();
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
        aboutAction()->trigger();
    } else if (command == QLatin1String("message")) {
        const QString path = fx->path(QStringLiteral("not-ours.txt"));
        WindowsFixture::writeBytes(path, "just a text\r\n");
        WindowsFixture::open(path);
    } else if (command == QLatin1String("error")) {
        WindowsFixture::open(fx->path(QStringLiteral("missing.txt")));
    } else if (command == QLatin1String("open")) {
        openAction()->trigger();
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
    QVERIFY2(
        seen.centreOffset.manhattanLength() <= 2,
        qPrintable(
            QStringLiteral("off centre by %1,%2").arg(seen.centreOffset.x()).arg(seen.centreOffset.y())));
}

// The open dialog's size, type and date columns hold their texts whole (run
// at scale 1 and, as its own test, at QT_SCALE_FACTOR=1.5).
void ModalTest::fileDialogColumnsShowWhole()
{
    QDir(fx->dir.path()).mkdir(QStringLiteral("a folder"));
    WindowsFixture::writeBytes(fx->path(QStringLiteral("Readme.txt")), std::string(1234567, 'x'));
    WindowsFixture::writeBytes(fx->path(QStringLiteral("small.txt")), "x");
    MainWindowSeam::setLastOpenedPath(*mainWindow(), fx->path(QStringLiteral("Readme.txt")));

    QStringList cut;
    int rows = 0;
    Seen seen;
    closeNextModalWith(Qt::Key_Escape, seen, [&](QWidget* modal) {
        auto* details = modal->findChild<QTreeView*>(QStringLiteral("treeView"));
        if (!details || !details->isVisible())
            return true;  // no detail view to look at: fails below
        const QModelIndex root = details->rootIndex();
        rows = details->model()->rowCount(root);
        if (rows < 3)
            return false;  // the folder is still being read
        const QFontMetrics metrics(details->font());
        for (int row = 0; row < rows; ++row)
            for (int column = 1; column <= 3; ++column) {
                const QModelIndex index = details->model()->index(row, column, root);
                const QString text = index.data().toString();
                // Drawn inside the section less a margin each side.
                const int room = details->header()->sectionSize(column) - 8;
                if (metrics.horizontalAdvance(text) > room)
                    cut << QStringLiteral("%1 (%2 px in %3)")
                               .arg(text)
                               .arg(metrics.horizontalAdvance(text))
                               .arg(room);
            }
        // and the columns all fit in the view, with no scrolling.
        if (details->header()->length() > details->viewport()->width())
            cut << QStringLiteral("the columns take %1 px of %2")
                       .arg(details->header()->length())
                       .arg(details->viewport()->width());
        const QString scale = qEnvironmentVariable("QT_SCALE_FACTOR");
        renderWindow(
            modal, QStringLiteral("open-dialog") + (scale.isEmpty() ? QString() : QLatin1Char('-') + scale));
        return true;
    });
    openAction()->trigger();
    QVERIFY(seen.shown);
    QCOMPARE(seen.kind, QStringLiteral("QFileDialog"));
    QVERIFY2(rows >= 3, qPrintable(QStringLiteral("%1 rows").arg(rows)));
    QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QStringLiteral("; "))));
}

// A popup still open when a modal window closes (the file dialog's
// completion list under keys a screen reader holds back): the window
// manager's focus for the main window comes while the popup is up, when Qt
// takes it as its focus window but not as the widgets' active window. Once
// the popup closes, the main window is the active window again.
void ModalTest::activeAgainWhenAPopupOutlivesTheModalWindow()
{
    QWidget* focus = fieldEdits()[2];
    focus->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), focus);

    QMenu popup;
    popup.addAction(QStringLiteral("x"));
    bool closed = false;
    auto* poll = new QTimer(this);
    int waited = 0;
    connect(poll, &QTimer::timeout, this, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (++waited > 400) {
            poll->stop();
            if (modal)
                modal->close();
            return;
        }
        if (!modal || !modal->isActiveWindow() || waited < 10)
            return;
        poll->stop();
        popup.popup(mainWindow()->mapToGlobal(QPoint(40, 40)));
        static_cast<QDialog*>(modal)->done(0);
        closed = true;
    });
    poll->start(50);
    const QString path = fx->path(QStringLiteral("not-ours.txt"));
    WindowsFixture::writeBytes(path, "just a text\r\n");
    WindowsFixture::open(path);
    QVERIFY(closed);
    QTest::qWait(500);
    popup.close();
    QTRY_VERIFY(mainWindow()->isActiveWindow());
    QTRY_COMPARE(QApplication::focusWidget(), focus);
}

QTEST_MAIN(ModalTest)
#include "modal_test.moc"
