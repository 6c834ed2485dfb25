// Renders the pictures of the user's guide, the README and the AppStream
// metainfo with the real windows at scale 1: the main window filled in as a
// user would fill it, the preview window after 作成, the File menu open over
// the main window, and the about window.
// They are written to the build folder; scripts/update-screenshots.sh copies
// them into docs/pictures/, where they are committed. The test also checks
// that the committed pictures still have the windows' sizes, so a window
// whose layout changed shows up as a failure until the pictures are renewed.
#include "tests/gui/fixture.h"

#include <QImage>
#include <QMenuBar>
#include <QPainter>
#include <QPlainTextEdit>

class ScreenshotsTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QDir().mkpath(QStringLiteral(PICTURES_OUT)); }
    void mainAndPreviewWindows();
    void fileMenuOpen();
    void aboutWindow();

private:
    static void check(QWidget* window, const QString& name);
    static void check(const QImage& shot, const QString& name);
    WindowsFixture fixture;
};

// Saves the window's picture and compares its size with the committed one.
void ScreenshotsTest::check(QWidget* window, const QString& name)
{
    check(window->grab().toImage(), name);
}

void ScreenshotsTest::check(const QImage& shot, const QString& name)
{
    QVERIFY(!shot.isNull());
    QCOMPARE(shot.devicePixelRatio(), 1.0);
    const QString out = QStringLiteral(PICTURES_OUT "/") + name;
    QVERIFY(shot.save(out));
    const QImage committed(QStringLiteral(PICTURES_COMMITTED "/") + name);
    QVERIFY2(
        !committed.isNull(),
        qPrintable(name + QStringLiteral(" is not in docs/pictures/: run scripts/update-screenshots.sh")));
    QVERIFY2(committed.size() == shot.size(),
             qPrintable(QStringLiteral("%1: the window is now %2x%3, the committed picture %4x%5; run "
                                       "scripts/update-screenshots.sh")
                            .arg(name)
                            .arg(shot.width())
                            .arg(shot.height())
                            .arg(committed.width())
                            .arg(committed.height())));
}

void ScreenshotsTest::mainAndPreviewWindows()
{
    fixture.start();
    const QStringList values{QStringLiteral("テキスト整形"),
                             QStringLiteral("1.10"),
                             QStringLiteral("山田 太郎"),
                             QStringLiteral("テキストファイルの行をそろえます"),
                             QStringLiteral("Windows 10/11, Debian 12"),
                             QStringLiteral("2026/12/14"),
                             QStringLiteral("ZIP 形式です。展開してください"),
                             QStringLiteral("フリーソフト"),
                             QStringLiteral("C++20, Qt 6")};
    for (int i = 0; i < 9; ++i)
        fieldEdits()[static_cast<std::size_t>(i)]->setText(values[i]);
    explanationBox()->setPlainText(
        QStringLiteral("■概要\nテキストファイルの各行の幅をそろえて、読みやすくします。\n\n"
                       "■使い方\n整形したいファイルを画面にドロップしてください。\n"));
    createButton()->click();
    QVERIFY(previewWindow()->isVisible());
    QVERIFY(QTest::qWaitForWindowExposed(previewWindow()));
    mainWindow()->activateWindow();
    fieldEdits()[0]->setFocus();
    fieldEdits()[0]->setCursorPosition(0);
    QCoreApplication::processEvents();
    check(mainWindow(), QStringLiteral("main-window.png"));
    check(previewWindow(), QStringLiteral("preview-window.png"));
}

// The main window with its File menu open below the menu bar, the entry that
// fills the form from an executable highlighted: the menu drawn over the
// window where it shows.
void ScreenshotsTest::fileMenuOpen()
{
    fixture.start();
    QMenuBar* bar = mainWindow()->menuBar();
    QMenu* menu = fileMenu();
    menu->popup(bar->mapToGlobal(bar->actionGeometry(menu->menuAction()).bottomLeft()));
    QVERIFY(QTest::qWaitForWindowExposed(menu));
    menu->setActiveAction(control<QAction>(QStringLiteral("FromExe1")));
    QCoreApplication::processEvents();
    QImage shot = mainWindow()->grab().toImage();
    {
        QPainter painter(&shot);
        painter.drawImage(menu->pos() - mainWindow()->mapToGlobal(QPoint(0, 0)), menu->grab().toImage());
    }
    menu->close();
    check(shot, QStringLiteral("file-menu.png"));
}

void ScreenshotsTest::aboutWindow()
{
    AboutDialog about;
    about.show();
    QVERIFY(QTest::qWaitForWindowExposed(&about));
    check(&about, QStringLiteral("about-window.png"));
}

QTEST_MAIN(ScreenshotsTest)
#include "screenshots_test.moc"
