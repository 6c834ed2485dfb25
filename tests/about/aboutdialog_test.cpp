// The about window, driven the way the menu command runs it: runAboutDialog()
// runs it modally, and the checks run inside that modal showing from a timer.
// Observations are recorded there and compared once runAboutDialog() returns, so
// a failing check never leaves the modal loop running; a watchdog closes a
// window that a broken close path left open.

#include "about/AboutDialog.h"
#include "platform/system.h"
#include "tests/common/darkpalette.h"
#include "widgets/fonts.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFrame>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <QWindow>
#include <QtTest>

#include <functional>

// The about dialog while it exists, found by its object name among the
// top-level windows.
AboutDialog* aboutDialog()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == QLatin1String("AboutBox"))
            if (auto* dialog = qobject_cast<AboutDialog*>(w))
                return dialog;
    return nullptr;
}

class UrlCatcher : public QObject {
    Q_OBJECT

public:
    QList<QUrl> urls;

public slots:
    void open(const QUrl& url) { urls.append(url); }
};

class AboutDialogTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void layoutMatchesTheDesign();
    void eachUseBeepsAndShowsANewCentredWindow();
    void closePaths_data();
    void closePaths();
    void destroyedByTheEventLoopAfterTheCommandReturns();
    void escapeLeavesItOpen();
    void otherWindowsTakeNoInput();
    void logoOpensTheGuide();
    void guideLookup_data();
    void guideLookup();
    void readableUnderADarkPalette();

private:
    // Runs the menu command; `during` runs inside its modal showing.
    void runWhileShown(const std::function<void()>& during, QWidget* owner = nullptr);

    // How many times a shown dialog has finished (its done() ran), counted
    // over every dialog runWhileShown() has run.
    int closeQueryCount() const { return finishes; }

    int beeps = 0;
    int finishes = 0;
    bool beepBeforeShow = false;
    bool watchdogFired = false;
};

void AboutDialogTest::initTestCase()
{
    // The about window is often the only window; closing it must not end the
    // application between tests.
    QApplication::setQuitOnLastWindowClosed(false);
    platform::setBeepHook([this] {
        ++beeps;
        beepBeforeShow = aboutDialog() && !aboutDialog()->isVisible();
    });
}

void AboutDialogTest::cleanup()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!watchdogFired);
    QCOMPARE(aboutDialog(), nullptr);
    QCOMPARE(QApplication::activeModalWidget(), nullptr);
}

void AboutDialogTest::runWhileShown(const std::function<void()>& during, QWidget* owner)
{
    watchdogFired = false;
    QTimer watchdog;
    watchdog.setSingleShot(true);
    connect(&watchdog, &QTimer::timeout, this, [this] {
        watchdogFired = true;
        if (aboutDialog())
            aboutDialog()->close();
    });
    watchdog.start(10000);
    QTimer::singleShot(0, this, [this, during] {
        if (aboutDialog())
            connect(aboutDialog(), &QDialog::finished, this, [this] { ++finishes; });
        during();
    });
    runAboutDialog(owner);
    watchdog.stop();
}

void AboutDialogTest::layoutMatchesTheDesign()
{
    AboutDialog box;
    QCOMPARE(box.windowTitle(), QStringLiteral("バージョン情報"));
    QCOMPARE(box.size(), QSize(298, 187));
    QCOMPARE(box.minimumSize(), box.maximumSize());  // not resizable
    const Qt::WindowFlags flags = box.windowFlags();
    QVERIFY(flags & Qt::WindowCloseButtonHint);
    QVERIFY(!(flags & Qt::WindowMinimizeButtonHint));
    QVERIFY(!(flags & Qt::WindowMaximizeButtonHint));
    QCOMPARE(box.font().family(), widgets::msPGothic());
    QCOMPARE(box.font().pixelSize(), 12);

    struct Place {
        const char* name;
        QWidget* parent;
        QRect geometry;  // an empty size: the label sizes itself
    };
    const Place places[] = {
        {"Panel1", &box, {8, 8, 281, 137}},
        {"ProgramIcon", box.contentPanel, {8, 64, 32, 32}},
        {"Version", box.contentPanel, {104, 96, 0, 0}},
        {"Copyright", box.contentPanel, {72, 112, 0, 0}},
        {"OKButton", &box, {111, 156, 75, 25}},
        {"Image1", box.contentPanel, {64, 8, 161, 49}},
        {"Label1", box.contentPanel, {48, 64, 0, 0}},
    };
    for (const Place& p : places) {
        auto* w = box.findChild<QWidget*>(QLatin1String(p.name));
        QVERIFY2(w, p.name);
        QCOMPARE(w->parentWidget(), p.parent);
        if (p.geometry.isEmpty()) {
            QCOMPARE(w->pos(), p.geometry.topLeft());
            QVERIFY2(QRect(QPoint(), box.contentPanel->size()).contains(w->geometry()), p.name);
        } else {
            QCOMPARE(w->geometry(), p.geometry);
        }
    }

    QCOMPARE(box.versionLabel->text(), QStringLiteral("Version:1.10"));
    QVERIFY(!box.copyrightLabel->text().isEmpty());
    QVERIFY(!box.copyrightLabel->text().contains(QLatin1Char('\n')));
    QCOMPARE(box.copyrightLabel->height(), box.versionLabel->height());  // one line
    QCOMPARE(box.okButton->text(), QStringLiteral("OK"));
    QVERIFY(box.okButton->isDefault());

    QCOMPARE(box.productLabel->text(), QStringLiteral("Bunzora"));
    QCOMPARE(box.productLabel->font().pixelSize(), 21);
    QVERIFY(box.productLabel->font().bold());
    QCOMPARE(box.productLabel->palette().color(QPalette::WindowText), QColor(0, 0, 255));
    QCOMPARE(box.versionLabel->font(), box.font());

    QCOMPARE(box.contentPanel->palette().color(QPalette::Window), QColor(Qt::white));
    QVERIFY(box.contentPanel->autoFillBackground());

    // The pictures: the decoded logo stretched into its box, the icon at its size.
    QVERIFY(box.logoImage->hasScaledContents());
    QCOMPARE(box.logoImage->pixmap().size(), QSize(150, 50));
    QCOMPARE(box.logoImage->cursor().shape(), Qt::PointingHandCursor);
    QCOMPARE(box.programIcon->pixmap().size(), QSize(32, 32));

    // Only the OK button and the logo (the way to the guide) take the
    // keyboard focus; OK has it first.
    for (QWidget* w : box.findChildren<QWidget*>()) {
        if (w != box.okButton && w != box.logoImage)
            QVERIFY2(w->focusPolicy() == Qt::NoFocus, qPrintable(w->objectName()));
    }
    QCOMPARE(box.focusWidget(), box.okButton);

    // A picture of the window for a person to look at.
    QVERIFY(QDir().mkpath(QStringLiteral(ABOUT_SCREENSHOT_DIR)));
    box.show();
    QVERIFY(QTest::qWaitForWindowExposed(&box));
    const QPixmap shot = box.grab();
    QCOMPARE(shot.size(), QSize(298, 187));
    QVERIFY(shot.save(QStringLiteral(ABOUT_SCREENSHOT_DIR "/about.png")));
}

void AboutDialogTest::eachUseBeepsAndShowsANewCentredWindow()
{
    // Run as the menu command runs it: owned by a window at the screen's
    // top-left corner, as the main window sits; centred on the screen all
    // the same, not on its owner.
    QWidget owner;
    owner.setWindowTitle(QStringLiteral("owner"));
    owner.setGeometry(0, 0, 200, 150);
    owner.show();
    owner.activateWindow();
    QVERIFY(QTest::qWaitForWindowExposed(&owner));
    QPointer<AboutDialog> previous;
    for (int use = 1; use <= 2; ++use) {
        beeps = 0;
        beepBeforeShow = false;
        struct {
            QPointer<AboutDialog> box;
            bool fresh = false, visible = false, modal = false, focused = false, owned = false;
            int beepsWhileShown = -1;
            QPoint centreOffset;
        } seen;
        runWhileShown(
            [&] {
                seen.box = aboutDialog();
                seen.fresh = aboutDialog() && previous.isNull();
                seen.visible = aboutDialog() && aboutDialog()->isVisible();
                seen.modal = QApplication::activeModalWidget() == aboutDialog();
                seen.owned =
                    aboutDialog() && aboutDialog()->windowHandle()->transientParent() == owner.windowHandle();
                seen.beepsWhileShown = beeps;
                if (!aboutDialog())
                    return;
                seen.focused = QTest::qWaitFor(
                    [] { return QApplication::focusWidget() == aboutDialog()->okButton; }, 2000);
                seen.centreOffset =
                    aboutDialog()->frameGeometry().center() - aboutDialog()->screen()->geometry().center();
                aboutDialog()->okButton->click();
            },
            &owner);
        QVERIFY2(seen.box, "runAboutBox showed no window");
        QVERIFY(seen.owned);
        QVERIFY(seen.fresh);
        QVERIFY(seen.visible);
        QVERIFY(seen.modal);
        QVERIFY(seen.focused);
        QCOMPARE(seen.beepsWhileShown, 1);
        QVERIFY2(beepBeforeShow, "the beep sounds after the window is made, before it shows");
        QVERIFY2(seen.centreOffset.manhattanLength() <= 2,
                 qPrintable(QStringLiteral("%1,%2").arg(seen.centreOffset.x()).arg(seen.centreOffset.y())));
        QCOMPARE(beeps, 1);

        // Still there when the command returns, hidden; destroyed by the event loop.
        QVERIFY(seen.box);
        QVERIFY(!seen.box->isVisible());
        QCOMPARE(aboutDialog(), seen.box.data());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(seen.box.isNull());
        previous = seen.box;
    }
}

void AboutDialogTest::closePaths_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("result");
    QTest::newRow("OK click") << "click" << 1;
    QTest::newRow("Return") << "return" << 1;
    QTest::newRow("keypad Enter") << "enter" << 1;
    QTest::newRow("close()") << "close" << 0;
    QTest::newRow("close box") << "closebox" << 0;
}

// Every way to close finishes the dialog once, ends the modal showing, and
// leaves the window to be destroyed after runAboutDialog() has returned.
void AboutDialogTest::closePaths()
{
    QFETCH(QString, path);
    QFETCH(int, result);

    const int before = closeQueryCount();
    QPointer<AboutDialog> box;
    bool hiddenAtOnce = false;
    runWhileShown([&] {
        box = aboutDialog();
        if (!box)
            return;
        QVERIFY(QTest::qWaitForWindowActive(box));
        if (path == QLatin1String("click"))
            QTest::mouseClick(box->okButton, Qt::LeftButton);
        else if (path == QLatin1String("return"))
            QTest::keyClick(box->windowHandle(), Qt::Key_Return);
        else if (path == QLatin1String("enter"))
            QTest::keyClick(box->windowHandle(), Qt::Key_Enter, Qt::KeypadModifier);
        else if (path == QLatin1String("close"))
            box->close();
        else
            box->windowHandle()->close();
        hiddenAtOnce = box && !box->isVisible();
        // Events posted so far are handled while the modal showing is still
        // unwinding; the window must survive until the command has returned.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    });
    QVERIFY(box);
    QVERIFY(hiddenAtOnce);
    QCOMPARE(closeQueryCount() - before, 1);
    QCOMPARE(box->result(), result);
    QCOMPARE(QApplication::activeModalWidget(), nullptr);

    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(box.isNull());
    QCOMPARE(closeQueryCount() - before, 1);
}

// As from the menu: the command runs as a handler of a running event loop, and
// that loop, not the test, destroys the window once the command has returned.
void AboutDialogTest::destroyedByTheEventLoopAfterTheCommandReturns()
{
    QEventLoop mainLoop;
    QPointer<AboutDialog> box;
    bool aliveWhenCommandReturned = false;
    QTimer::singleShot(0, &mainLoop, [&] {
        runWhileShown([&] {
            box = aboutDialog();
            if (box)
                box->okButton->click();
        });
        aliveWhenCommandReturned = !box.isNull();
        QTimer::singleShot(0, &mainLoop, [&] { mainLoop.quit(); });
    });
    QTimer::singleShot(10000, &mainLoop, [&] { mainLoop.quit(); });
    mainLoop.exec();
    QVERIFY(aliveWhenCommandReturned);
    QVERIFY(box.isNull());
}

void AboutDialogTest::escapeLeavesItOpen()
{
    const int before = closeQueryCount();
    bool openAfterEscape = false;
    int queriesAfterEscape = -1;
    runWhileShown([&] {
        if (!aboutDialog())
            return;
        QTest::keyClick(aboutDialog()->windowHandle(), Qt::Key_Escape);
        QTest::keyClick(aboutDialog()->okButton, Qt::Key_Escape);
        QTest::keyClick(aboutDialog(), Qt::Key_Escape);
        QCoreApplication::processEvents();
        openAfterEscape = aboutDialog()->isVisible() && QApplication::activeModalWidget() == aboutDialog();
        queriesAfterEscape = closeQueryCount() - before;
        aboutDialog()->okButton->click();
    });
    QVERIFY(openAfterEscape);
    QCOMPARE(queriesAfterEscape, 0);
    QCOMPARE(closeQueryCount() - before, 1);
}

void AboutDialogTest::otherWindowsTakeNoInput()
{
    QWidget other;
    auto* layout = new QVBoxLayout(&other);
    auto* edit = new QLineEdit(&other);
    auto* button = new QPushButton(QStringLiteral("Button"), &other);
    layout->addWidget(edit);
    layout->addWidget(button);
    int buttonClicks = 0;
    connect(button, &QPushButton::clicked, [&] { ++buttonClicks; });
    other.show();
    QVERIFY(QTest::qWaitForWindowExposed(&other));
    edit->setFocus();
    QWindow* window = other.windowHandle();
    const QPoint buttonCentre = button->mapTo(&other, button->rect().center());

    // Without the about window, the same input reaches the controls.
    QTest::keyClick(window, Qt::Key_A);
    QTest::mouseClick(window, Qt::LeftButton, {}, buttonCentre);
    QCOMPARE(edit->text(), QStringLiteral("a"));
    QCOMPARE(buttonClicks, 1);

    bool modal = false;
    QString textWhileShown;
    int clicksWhileShown = -1;
    runWhileShown([&] {
        if (!aboutDialog())
            return;
        modal = QApplication::activeModalWidget() == aboutDialog();
        QTest::keyClick(window, Qt::Key_B);
        QTest::mouseClick(window, Qt::LeftButton, {}, buttonCentre);
        textWhileShown = edit->text();
        clicksWhileShown = buttonClicks;
        aboutDialog()->okButton->click();
    });
    QVERIFY(modal);
    QCOMPARE(textWhileShown, QStringLiteral("a"));
    QCOMPARE(clicksWhileShown, 1);

    // Input reaches the other window again once the about window has closed.
    edit->setFocus();
    QTest::keyClick(window, Qt::Key_C);
    QCOMPARE(edit->text(), QStringLiteral("ac"));
}

void AboutDialogTest::logoOpensTheGuide()
{
    // As after a build: the executable and the guide side by side in the build folder.
    const QString builtGuide = QStringLiteral(BUNZORA_BINARY_DIR "/guide.html");
    platform::setExecutablePathHook([] { return QStringLiteral(BUNZORA_BINARY_DIR "/bunzora"); });
    UrlCatcher catcher;
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &catcher, "open");
    const int before = closeQueryCount();
    int urlsAfterLogo = -1;
    int urlsAfterOthers = -1;
    bool openAfterClicks = false;
    runWhileShown([&] {
        if (!aboutDialog())
            return;
        QTest::mouseClick(aboutDialog()->logoImage, Qt::LeftButton);
        QTest::mouseClick(aboutDialog()->logoImage, Qt::LeftButton);
        urlsAfterLogo = catcher.urls.size();
        // The icon, the labels and the bare panel do nothing.
        for (QWidget* w : {static_cast<QWidget*>(aboutDialog()->programIcon),
                           static_cast<QWidget*>(aboutDialog()->versionLabel),
                           static_cast<QWidget*>(aboutDialog()->copyrightLabel),
                           static_cast<QWidget*>(aboutDialog()->productLabel)})
            QTest::mouseClick(w, Qt::LeftButton);
        QTest::mouseClick(aboutDialog()->contentPanel, Qt::LeftButton, {}, QPoint(270, 128));
        // A right click on the logo is not a click.
        QTest::mouseClick(aboutDialog()->logoImage, Qt::RightButton);
        urlsAfterOthers = catcher.urls.size();
        openAfterClicks = aboutDialog()->isVisible() && closeQueryCount() == before;
        aboutDialog()->okButton->click();
    });
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
    platform::setExecutablePathHook({});

    QCOMPARE(urlsAfterLogo, 2);
    QCOMPARE(urlsAfterOthers, 2);
    QVERIFY(openAfterClicks);
    for (const QUrl& url : catcher.urls)
        QCOMPARE(url, QUrl::fromLocalFile(builtGuide));
    // The build put the guide there, and it is the Japanese guide.
    QFile guide(builtGuide);
    QVERIFY(guide.open(QIODevice::ReadOnly));
    QVERIFY(QString::fromUtf8(guide.readAll()).contains(QStringLiteral("Bunzora 使い方")));
}

// Where the logo looks for the guide: beside the executable first, then in
// the share folder of an installed tree.
void AboutDialogTest::guideLookup_data()
{
    QTest::addColumn<QStringList>("present");
    QTest::addColumn<QString>("opened");
    QTest::newRow("beside the executable") << QStringList{"bin/guide.html"} << "bin/guide.html";
    QTest::newRow("installed tree") << QStringList{"share/bunzora/guide.html"} << "share/bunzora/guide.html";
    QTest::newRow("both: beside wins")
        << QStringList{"bin/guide.html", "share/bunzora/guide.html"} << "bin/guide.html";
    // Missing everywhere: the address still names the file beside the
    // executable, so the browser says what is missing.
    QTest::newRow("missing") << QStringList{} << "bin/guide.html";
    // A folder of that name is not the guide.
    QTest::newRow("a folder beside") << QStringList{"bin/guide.html/", "share/bunzora/guide.html"}
                                     << "share/bunzora/guide.html";
}

void AboutDialogTest::guideLookup()
{
    QFETCH(QStringList, present);
    QFETCH(QString, opened);
    QTemporaryDir root;
    QDir dir(root.path());
    QVERIFY(dir.mkpath(QStringLiteral("bin")));
    for (const QString& p : present) {
        if (p.endsWith(QLatin1Char('/'))) {
            QVERIFY(dir.mkpath(p));
            continue;
        }
        QVERIFY(dir.mkpath(QFileInfo(dir.filePath(p)).path()));
        QFile f(dir.filePath(p));
        QVERIFY(f.open(QIODevice::WriteOnly));
    }
    platform::setExecutablePathHook([&] { return dir.filePath(QStringLiteral("bin/bunzora")); });
    const QUrl url = userGuideUrl();
    platform::setExecutablePathHook({});
    QCOMPARE(url, QUrl::fromLocalFile(dir.filePath(opened)));
}

// Under a dark colour scheme the white panel keeps black text: every label
// but the blue product name reads black on white, and the picture shows it.
void AboutDialogTest::readableUnderADarkPalette()
{
    const QPalette before = QApplication::palette();
    QApplication::setPalette(darkPalette());
    {
        AboutDialog box;
        box.show();
        QVERIFY(QTest::qWaitForWindowExposed(&box));
        for (QLabel* label : {box.versionLabel, box.copyrightLabel}) {
            QCOMPARE(label->palette().color(QPalette::WindowText), QColor(Qt::black));
            QCOMPARE(label->palette().color(QPalette::Window), QColor(Qt::white));
        }
        QCOMPARE(box.productLabel->palette().color(QPalette::WindowText), QColor(0, 0, 255));
        QCOMPARE(box.contentPanel->palette().color(QPalette::Window), QColor(Qt::white));

        // In the picture: the version label's text is dark on white.
        const QImage shot = box.grab().toImage();
        QVERIFY(shot.save(QStringLiteral(ABOUT_SCREENSHOT_DIR "/about-dark.png")));
        const QRect text(box.versionLabel->mapTo(&box, QPoint()), box.versionLabel->size());
        int darkest = 255;
        for (int y = text.top(); y <= text.bottom(); ++y)
            for (int x = text.left(); x <= text.right(); ++x)
                darkest = std::min(darkest, qGray(shot.pixel(x, y)));
        QVERIFY2(darkest < 80, qPrintable(QString::number(darkest)));
    }
    QApplication::setPalette(before);
}

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    AboutDialogTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "aboutdialog_test.moc"
