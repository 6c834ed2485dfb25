// Drafts through the windows: how the form is kept on each way the program
// ends, and how File > 前回の内容 brings it back after a restart. Programs
// that are killed or run side by side are this test binary started again as
// a child (--child), which runs the program's start-up in a folder of the
// parent's choosing and types into the explanation.
#include "drafts/draft.h"
#include "platform/nativepath.h"
#include "tests/gui/fixture.h"
#include "widgets/textfit.h"

#include <QMenu>
#include <QProcess>
#include <QSignalSpy>
#include <QTimer>

#include <csignal>
#include <cstdio>

using namespace std::string_literals;

namespace {

// The entries of File > 前回の内容 as the File menu opening shows them.
QList<QAction*> draftItems()
{
    emit fileMenu()->aboutToShow();
    return draftMenu()->actions();
}

QString draftFolder(const WindowsFixture& fx)
{
    return fx.path(QStringLiteral("drafts"));
}

// A child running the program: started in folder, typing text into the
// explanation. It prints "typed" once the text is in, and, with waitSaved,
// "saved" once its draft holds it; then it goes on typing "x" ten times a
// second until it is ended.
class Child {
public:
    Child(const QString& folder, const QString& text, bool waitSaved)
    {
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process.start(QCoreApplication::applicationFilePath(),
                      {QStringLiteral("--child"), folder, text, waitSaved ? "saved" : "typed"});
    }
    ~Child()
    {
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished(5000);
        }
    }
    bool waitFor(const QByteArray& line)
    {
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < 15000) {
            if (process.canReadLine())
                return process.readLine().trimmed() == line;
            process.waitForReadyRead(200);
        }
        return false;
    }
    QProcess process;
};

int runChild(int argc, char** argv)
{
    QApplication app(argc, argv);
    const QString folder = QString::fromLocal8Bit(argv[2]);
    const QString text = QString::fromLocal8Bit(argv[3]);
    const bool waitSaved = qstrcmp(argv[4], "saved") == 0;
    platform::setExecutablePathHook([folder] { return folder + QStringLiteral("/bunzora"); });
    widgets::setBoxHook([](widgets::BoxKind, const QString& t) { qFatal("a box: %s", qPrintable(t)); });
    const std::unique_ptr<MainWindow> window = startBunzora();
    MainWindow* main = window.get();
    QTimer typing;
    QTimer::singleShot(0, main, [&] {
        explanationBox(main)->setFocus();
        QTest::keyClicks(explanationBox(main), text);
        std::puts("typed");
        std::fflush(stdout);
        if (waitSaved) {
            const std::string expected = text.toStdString();
            const bool saved = QTest::qWaitFor(
                [&] {
                    const auto bytes = drafts::readFile(MainWindowSeam::draftPath(*main));
                    const auto d = bytes ? drafts::parse(*bytes) : std::nullopt;
                    return d && d->explanation == expected;
                },
                10000);
            std::puts(saved ? "saved" : "not saved");
            std::fflush(stdout);
        }
        QObject::connect(&typing, &QTimer::timeout, main,
                         [main] { QTest::keyClick(explanationBox(main), 'x'); });
        typing.start(100);
    });
    return QApplication::exec();
}

}  // namespace

class DraftsTest : public QObject {
    Q_OBJECT

    std::unique_ptr<WindowsFixture> fx;

private slots:
    void init() { fx = std::make_unique<WindowsFixture>(); }
    void cleanup() { fx.reset(); }

    void escTypedThreeTimesKeepsTheFormForARestart();
    void killedWhileTyping();
    void endSignalsKeepEverythingTyped_data();
    void endSignalsKeepEverythingTyped();
    void twoProgramsAtOnce();
    void anUnwritableFolderIsToldOnceAtTheClose();
    void anEmptyFormClosesSilentlyWithoutADraft();
    void typingThatGoesOnIsDrafted();
    void aDraftSaysWhichSavedFileItRepeats();
    void menuListsTheLastFiveNewestFirst();
    void restoreKeepsTheFormBeforeAndShowsThePreview();
    void waitingDraftsAreToldAndListedByWhatTheyHold();
};

// The Japanese typist's habit: Esc twice in the explanation (cancelling a
// conversion and the preedit), then once more in a field, which closes the
// program. The form comes back after a restart, byte for byte: a value
// longer than a field takes and a stray byte the codec escapes among it.
void DraftsTest::escTypedThreeTimesKeepsTheFormForARestart()
{
    fx->start();
    const std::string longValue(60, 'v');
    const std::string stray = "tool\x80\xfd";
    // As the open command sets them (typing would stop at 46 bytes and turn
    // the stray bytes into "?").
    widgets::setFieldText(fieldEdits()[0], bridge::sjisqt::decode(stray));
    widgets::setFieldText(fieldEdits()[1], bridge::sjisqt::decode(longValue));
    explanationBox()->setFocus();
    QTest::keyClicks(explanationBox(), QStringLiteral("typed before Esc"));
    QTest::keyClick(explanationBox(), Qt::Key_Escape);
    QTest::keyClick(explanationBox(), Qt::Key_Escape);
    QCOMPARE(fx->ends, 0);
    fieldEdits()[3]->setFocus();
    QTest::keyClick(fieldEdits()[3], Qt::Key_Escape);
    QCOMPARE(fx->ends, 1);
    QVERIFY(fx->boxes.empty());

    fx->start();
    QCOMPARE(explanationBox()->textBytes(), ""s);
    const QList<QAction*> items = draftItems();
    QCOMPARE(items.size(), 1);
    QVERIFY2(items[0]->text().contains(QStringLiteral("tool")), qPrintable(items[0]->text()));
    items[0]->trigger();
    QCOMPARE(QByteArray::fromStdString(fieldTexts()[0]).toHex(), QByteArray::fromStdString(stray).toHex());
    QCOMPARE(fieldTexts()[1], longValue);
    QCOMPARE(explanationBox()->textBytes(), "typed before Esc"s);
    QVERIFY(fx->boxes.empty());
}

// Killed with SIGKILL while typing: what was typed up to two seconds before
// comes back.
void DraftsTest::killedWhileTyping()
{
    Child child(fx->dir.path(), QStringLiteral("kept text"), true);
    QVERIFY(child.waitFor("typed"));
    QVERIFY(child.waitFor("saved"));
    QTest::qWait(500);  // typing goes on
    child.process.kill();
    QVERIFY(child.process.waitForFinished(5000));

    fx->start();
    const QList<QAction*> items = draftItems();
    QCOMPARE(items.size(), 1);
    items[0]->trigger();
    const std::string restored = explanationBox()->textBytes();
    QVERIFY2(restored.starts_with("kept text") &&
                 restored.find_first_not_of('x', std::string("kept text").size()) == std::string::npos,
             restored.c_str());
}

void DraftsTest::endSignalsKeepEverythingTyped_data()
{
    QTest::addColumn<int>("signal");
    QTest::newRow("SIGTERM") << int(SIGTERM);
    QTest::newRow("SIGHUP") << int(SIGHUP);
}

// SIGTERM and SIGHUP end the program normally, keeping even what was typed
// a moment before.
void DraftsTest::endSignalsKeepEverythingTyped()
{
    QFETCH(int, signal);
    Child child(fx->dir.path(), QStringLiteral("just typed"), false);
    QVERIFY(child.waitFor("typed"));
    ::kill(pid_t(child.process.processId()), signal);
    QVERIFY(child.process.waitForFinished(10000));
    QCOMPARE(child.process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(child.process.exitCode(), 0);
    // The settings file is written only by a close.
    QVERIFY(!QFile::exists(fx->settingsFile()));

    fx->start();
    const QList<QAction*> items = draftItems();
    QCOMPARE(items.size(), 1);
    items[0]->trigger();
    QVERIFY(explanationBox()->textBytes().starts_with("just typed"));
}

// Two programs at once each keep their own draft.
void DraftsTest::twoProgramsAtOnce()
{
    Child first(fx->dir.path(), QStringLiteral("first program"), true);
    Child second(fx->dir.path(), QStringLiteral("second program"), true);
    QVERIFY(first.waitFor("typed"));
    QVERIFY(second.waitFor("typed"));
    QVERIFY(first.waitFor("saved"));
    QVERIFY(second.waitFor("saved"));
    first.process.terminate();
    second.process.terminate();
    QVERIFY(first.process.waitForFinished(10000));
    QVERIFY(second.process.waitForFinished(10000));

    fx->start();
    QStringList restored;
    const QList<QAction*> items = draftItems();
    QCOMPARE(items.size(), 2);
    for (int i = 0; i < 2; ++i) {
        items[i]->trigger();
        restored << QString::fromStdString(explanationBox()->textBytes()).remove(QLatin1Char('x'));
    }
    restored.sort();
    QCOMPARE(restored, (QStringList{QStringLiteral("first program"), QStringLiteral("second program")}));
}

// A drafts folder that cannot be made: no box while typing, and the draft is
// tried again once the folder can be made. A close that cannot keep the
// form says so, naming the folder and why, and stays open once; the next
// close ends the program.
void DraftsTest::anUnwritableFolderIsToldOnceAtTheClose()
{
    WindowsFixture::writeBytes(draftFolder(*fx), "a file where the folder would go");
    fx->start();
    explanationBox()->setFocus();
    QTest::keyClicks(explanationBox(), QStringLiteral("not lost"));
    QTest::qWait(2500);
    QVERIFY(fx->boxes.empty());

    QVERIFY(QFile::remove(draftFolder(*fx)));
    fieldEdits()[0]->setFocus();
    QTest::keyClick(fieldEdits()[0], Qt::Key_Escape);
    QCOMPARE(fx->ends, 1);
    QVERIFY(fx->boxes.empty());

    fx->start();
    const QList<QAction*> items = draftItems();
    QCOMPARE(items.size(), 1);
    items[0]->trigger();
    QCOMPARE(explanationBox()->textBytes(), "not lost"s);

    // Blocked again: the close tells it and stays open, once.
    MainWindowSeam::keepDraft(*mainWindow());  // the restored form's draft is written
    QVERIFY(QDir(draftFolder(*fx)).removeRecursively());
    WindowsFixture::writeBytes(draftFolder(*fx), "blocked");
    QTest::keyClicks(explanationBox(), QStringLiteral(" more"));
    mainWindow()->close();
    QCOMPARE(fx->ends, 1);
    QVERIFY(mainWindow());
    QCOMPARE(fx->boxes.size(), std::size_t(1));
    QCOMPARE(fx->boxes[0].kind, widgets::BoxKind::Error);
    const QString text = fx->boxes[0].text;
    QVERIFY2(text.contains(QDir::toNativeSeparators(draftFolder(*fx))) &&
                 text.contains(QStringLiteral("A file is where the folder")),
             qPrintable(text));
    mainWindow()->close();
    QCOMPARE(fx->ends, 2);
    QCOMPARE(fx->boxes.size(), std::size_t(1));
}

// A form with nothing in it needs no draft: with the folder blocked, a form
// typed into and emptied again closes at once, without a box.
void DraftsTest::anEmptyFormClosesSilentlyWithoutADraft()
{
    WindowsFixture::writeBytes(draftFolder(*fx), "a file where the folder would go");
    fx->start();
    for (QLineEdit* edit : fieldEdits())
        edit->clear();  // the remembered values, if any
    explanationBox()->setFocus();
    QTest::keyClicks(explanationBox(), QStringLiteral("ab"));
    MainWindowSeam::keepDraft(*mainWindow());
    QTest::keyClick(explanationBox(), Qt::Key_Backspace);
    QTest::keyClick(explanationBox(), Qt::Key_Backspace);
    mainWindow()->close();
    QCOMPARE(fx->ends, 1);
    QVERIFY(fx->boxes.empty());
    QCOMPARE(shownNotice(mainWindow()), QString());
}

// Typing that never pauses is drafted all the same, within the delay of a
// change: the delay is a longest wait, not a quiet time. Keys come far
// faster than the delay, so a timer restarted by each key never fires.
void DraftsTest::typingThatGoesOnIsDrafted()
{
    fx->start();
    MainWindowSeam::setDraftDelay(*mainWindow(), 300);
    explanationBox()->setFocus();
    const auto drafted = [] {
        const auto bytes = drafts::readFile(MainWindowSeam::draftPath(*mainWindow()));
        const auto d = bytes ? drafts::parse(*bytes) : std::nullopt;
        return d && !d->explanation.empty();
    };
    bool draftedWhileTyping = false;
    for (int key = 0; key < 400 && !draftedWhileTyping; ++key) {
        QTest::keyClick(explanationBox(), 'k');
        QTest::qWait(10);
        draftedWhileTyping = drafted();
    }
    QVERIFY(draftedWhileTyping);

    // Each later draft holds the text as it is then, in either box.
    QTest::keyClicks(explanationBox(), QStringLiteral("END"));
    previewWindow()->previewBox->setTextBytes("in the preview");
    MainWindowSeam::keepDraft(*mainWindow());
    const auto d = drafts::parse(*drafts::readFile(MainWindowSeam::draftPath(*mainWindow())));
    QVERIFY(d && d->explanation.ends_with("kEND") && d->preview == "in the preview");
    explanationBox()->undo();
    MainWindowSeam::keepDraft(*mainWindow());
    QCOMPARE(drafts::parse(*drafts::readFile(MainWindowSeam::draftPath(*mainWindow())))->explanation,
             explanationBox()->textBytes());
}

// A form opened from a file, or created and saved unedited, repeats that
// file, and its draft says so (pruning lets it go first); any edit to a
// field, the explanation or an unsaved preview makes it the only copy again.
void DraftsTest::aDraftSaysWhichSavedFileItRepeats()
{
    fx->start();
    const auto savedFile = [] {
        MainWindowSeam::keepDraft(*mainWindow(), true);
        const auto d = drafts::parse(*drafts::readFile(MainWindowSeam::draftPath(*mainWindow())));
        return d ? d->savedFile : std::string("(no draft)");
    };
    const QString first = fx->path(QStringLiteral("first.txt"));
    WindowsFixture::setField(1, "Tool");
    explanationBox()->setTextBytes("text");
    createButton()->click();
    QCOMPARE(savedFile(), std::string());
    WindowsFixture::save(first);
    QCOMPARE(savedFile(), platform::nativePath(first));

    WindowsFixture::setField(2, "1.0");
    QCOMPARE(savedFile(), std::string());

    // Opened: the fields and the explanation are the file's, and the preview
    // holds the text saved to it.
    WindowsFixture::open(first);
    QCOMPARE(savedFile(), platform::nativePath(first));
    previewWindow()->previewBox->setTextBytes("an edit nobody saved");
    QCOMPARE(savedFile(), std::string());

    // A create after the open, edited in the preview before its save: the
    // fields are the first file's, the preview the second's, which one name
    // cannot say, so the draft counts as the only copy.
    createButton()->click();
    previewWindow()->previewBox->appendPermanent("!");
    const QString second = fx->path(QStringLiteral("second.txt"));
    WindowsFixture::save(second);
    QCOMPARE(savedFile(), std::string());
}

// Seven earlier sessions and three files that are no drafts: the menu lists
// the five newest, newest first, by time and software name. With none, the
// item is there and disabled.
void DraftsTest::menuListsTheLastFiveNewestFirst()
{
    fx->start();
    QVERIFY(draftItems().isEmpty());
    QVERIFY(!draftMenu()->menuAction()->isEnabled());
    QVERIFY(draftMenu()->menuAction()->isVisible());

    const std::string folder = draftFolder(*fx).toStdString();
    const std::int64_t base = QDateTime(QDate(2026, 12, 14), QTime(9, 0)).toSecsSinceEpoch();
    for (int session = 1; session <= 7; ++session) {
        drafts::Draft d;
        d.savedAt = base + 60 * session;
        d.fields[0] = "Tool " + std::to_string(session);
        QVERIFY(drafts::Store(folder, drafts::sessionFileName(d.savedAt, session)).save(d));
    }
    const std::string good = drafts::serialize(drafts::Draft{});
    WindowsFixture::writeBytes(draftFolder(*fx) + "/truncated.draft", good.substr(0, good.size() / 2));
    std::string damaged = good;
    damaged[20] = 'X';
    WindowsFixture::writeBytes(draftFolder(*fx) + "/damaged.draft", damaged);
    WindowsFixture::writeBytes(draftFolder(*fx) + "/future.draft", "Bunzora draft\nversion 2\n");

    const QList<QAction*> items = draftItems();
    QCOMPARE(items.size(), 5);
    for (int i = 0; i < 5; ++i)
        QCOMPARE(items[i]->text(),
                 QStringLiteral("&%1 2026/12/14 09:%2  Tool %3")
                     .arg(i + 1)
                     .arg(7 - i, 2, 10, QLatin1Char('0'))
                     .arg(7 - i));
    QVERIFY(draftMenu()->menuAction()->isEnabled());
    QVERIFY(fx->boxes.empty());
}

// A restore keeps the form as it was in a draft of its own, and shows the
// preview window when the draft had it shown.
void DraftsTest::restoreKeepsTheFormBeforeAndShowsThePreview()
{
    fx->start();
    WindowsFixture::setField(1, "Earlier");
    explanationBox()->setTextBytes("earlier text");
    createButton()->click();
    const std::string earlierPreview = previewWindow()->previewBox->textBytes();
    mainWindow()->close();

    fx->start();
    WindowsFixture::setField(1, "Current");
    explanationBox()->setTextBytes("current text");
    QVERIFY(!previewWindow()->isVisible());
    QList<QAction*> items = draftItems();
    QCOMPARE(items.size(), 1);
    items[0]->trigger();
    QCOMPARE(fieldTexts()[0], "Earlier"s);
    QCOMPARE(explanationBox()->textBytes(), "earlier text\r\n\r\n" + kSig);
    QCOMPARE(previewWindow()->previewBox->textBytes(), earlierPreview);
    QVERIFY(previewWindow()->isVisible());

    // The form just before is listed too, and comes back.
    items = draftItems();
    QVERIFY(items.size() >= 2);
    QAction* current = nullptr;
    for (QAction* a : items)
        if (a->text().contains(QStringLiteral("Current")))
            current = a;
    QVERIFY(current);
    current->trigger();
    QCOMPARE(fieldTexts()[0], "Current"s);
    QCOMPARE(explanationBox()->textBytes(), "current text"s);
}

// Drafts waiting at the start are told once; a draft without a software name
// is listed by the first words it holds; a restore and a close that keeps the
// form say so.
void DraftsTest::waitingDraftsAreToldAndListedByWhatTheyHold()
{
    const std::string folder = draftFolder(*fx).toStdString();
    const std::int64_t base = QDateTime(QDate(2026, 12, 14), QTime(9, 0)).toSecsSinceEpoch();
    const auto keep = [&](int minute, drafts::Draft d) {
        d.savedAt = base + 60 * minute;
        QVERIFY(drafts::Store(folder, drafts::sessionFileName(d.savedAt, minute)).save(d));
    };
    drafts::Draft named;
    named.fields[0] = "Tool";
    named.explanation = "not listed";
    keep(1, named);
    drafts::Draft explained;
    explained.explanation = bridge::sjisqt::encode(
        QStringLiteral("  \r\n最初の行の説明です。とても長い説明の続きがここにあります\r\n二行目"));
    keep(2, explained);
    drafts::Draft authorOnly;
    authorOnly.fields[2] = bridge::sjisqt::encode(QStringLiteral("作者名"));
    keep(3, authorOnly);

    fx->start();
    // This session's own draft, written before the notice, is not counted.
    WindowsFixture::setField(2, "typing");
    MainWindowSeam::keepDraft(*mainWindow());
    QTRY_COMPARE(shownNotice(mainWindow()),
                 QStringLiteral("前回の内容が3件あります。ファイル メニューの前回の内容から戻せます。"));
    const QString gist = QStringLiteral("最初の行の説明です。とても長い説明の続き…");
    const QList<QAction*> items = draftItems();
    QCOMPARE(items.size(), 4);
    QVERIFY(items[0]->text().endsWith(QStringLiteral("  typing")));
    QCOMPARE(items[1]->text(), QStringLiteral("&2 2026/12/14 09:03  作者名"));
    QCOMPARE(items[2]->text(), QStringLiteral("&3 2026/12/14 09:02  ") + gist);
    QCOMPARE(items[3]->text(), QStringLiteral("&4 2026/12/14 09:01  Tool"));

    items[2]->trigger();
    QCOMPARE(shownNotice(mainWindow()),
             QStringLiteral("前回の内容を戻しました。2026/12/14 09:02  %1。").arg(gist));
    mainWindow()->close();
    QCOMPARE(fx->ends, 1);
    QCOMPARE(shownNotice(mainWindow()), QStringLiteral("終了します。内容は前回の内容に残しました。"));
}

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (argc == 5 && qstrcmp(argv[1], "--child") == 0)
        return runChild(argc, argv);
    QApplication app(argc, argv);
    DraftsTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "drafts_test.moc"
