// The ways into the open command besides File > Open: a file named on the
// command line, and a file dropped on either window.
#include "tests/windows/fixture.h"

#include <QMimeData>
#include <QProcess>
#include <QProcessEnvironment>
#include <QScopeGuard>
#include <QUrl>
#include <QWindow>

#include <cerrno>
#include <cstring>
#include <fstream>

#include <unistd.h>

using namespace std::string_literals;

namespace {

// A readme text as the create command writes it, with all nine fields.
std::string readmeBytes(const std::string& first)
{
    readme::FieldValues values;
    for (std::size_t i = 0; i < values.size(); ++i)
        values[i] = i == 0 ? first : "value" + std::to_string(i + 1);
    return readme::compose(values, "abc\r\n\r\n" + kSig);
}

QMimeData* fileDrag(const QStringList& paths)
{
    auto* data = new QMimeData;
    QList<QUrl> urls;
    QString text;
    for (const QString& p : paths) {
        urls << QUrl::fromLocalFile(p);
        text += QUrl::fromLocalFile(p).toString() + QLatin1Char('\n');
    }
    data->setUrls(urls);
    data->setText(text);  // file managers offer the address as text too
    return data;
}

// Drags data over the centre of w and drops it there. The events go where
// Qt's own delivery sends a drag from the window system: to the control under
// the pointer or, when it takes no drops, to its nearest parent that does.
// Returns whether the drop was accepted.
bool dragAndDrop(QWidget* w, QMimeData* data)
{
    const std::unique_ptr<QMimeData> owned(data);
    QWidget* target = w;
    while (!target->acceptDrops() && !target->isWindow())
        target = target->parentWidget();
    if (!target->acceptDrops())
        return false;
    const QPoint at = w->mapTo(target, w->rect().center());
    const Qt::DropActions actions = Qt::CopyAction | Qt::MoveAction;
    QDragEnterEvent enter(at, actions, data, Qt::LeftButton, {});
    QApplication::sendEvent(target, &enter);
    if (!enter.isAccepted())
        return false;
    QDragMoveEvent move(at, actions, data, Qt::LeftButton, {});
    QApplication::sendEvent(target, &move);
    if (!move.isAccepted())
        return false;
    QDropEvent drop(QPointF(at), actions, data, Qt::LeftButton, {});
    QApplication::sendEvent(target, &drop);
    QCoreApplication::processEvents();
    return drop.isAccepted();
}

}  // namespace

class WaysInTest : public QObject {
    Q_OBJECT

    std::unique_ptr<WindowsFixture> fx;

private slots:
    void init() { fx = std::make_unique<WindowsFixture>(); }
    void cleanup() { fx.reset(); }

    void commandLine_data();
    void commandLine();
    void theProgramItself_data();
    void theProgramItself();
    void fileNamedAtStart_data();
    void fileNamedAtStart();
    void fileDropped_data();
    void fileDropped();
    void textDroppedStillInserts();
    void noDropWhileAModalWindowIsUp();
    void nameThatIsNotUtf8_data();
    void nameThatIsNotUtf8();
};

void WaysInTest::commandLine_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("action");
    QTest::addColumn<QString>("file");     // Run: the file, relative to the current folder
    QTest::addColumn<QString>("message");  // a part of the printed text

    using A = CommandLine::Action;
    QTest::newRow("nothing") << QStringList{"bunzora"} << int(A::Run) << QString() << QString();
    QTest::newRow("a file") << QStringList{"bunzora", "Readme.txt"} << int(A::Run) << "Readme.txt"
                            << QString();
    QTest::newRow("--help") << QStringList{"bunzora", "--help"} << int(A::Help) << QString()
                            << "Usage: bunzora";
    QTest::newRow("-h with a file") << QStringList{"bunzora", "x.txt", "-h"} << int(A::Help) << QString()
                                    << "Usage: bunzora";
    QTest::newRow("--version") << QStringList{"bunzora", "--version"} << int(A::Version) << QString()
                               << "Bunzora 1.10\n";
    QTest::newRow("-v") << QStringList{"bunzora", "-v"} << int(A::Version) << QString() << "Bunzora 1.10\n";
    // Seen before Qt takes its own options out: they spoil neither.
    QTest::newRow("Qt's options and --version")
        << QStringList{"bunzora", "-style", "Fusion", "-reverse", "--version"} << int(A::Version) << QString()
        << "Bunzora 1.10";
    QTest::newRow("-reverse is not -v")
        << QStringList{"bunzora", "-reverse"} << int(A::Error) << QString() << "reverse";
    QTest::newRow("a file named --help")
        << QStringList{"bunzora", "--", "--help"} << int(A::Run) << "--help" << QString();
    QTest::newRow("an unknown option")
        << QStringList{"bunzora", "--bogus"} << int(A::Error) << QString() << "bogus";
    QTest::newRow("two files") << QStringList{"bunzora", "a.txt", "b.txt"} << int(A::Error) << QString()
                               << "only one file";
    QTest::newRow("an empty name") << QStringList{"bunzora", ""} << int(A::Error) << QString() << "empty";
}

void WaysInTest::commandLine()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, action);
    QFETCH(QString, file);
    QFETCH(QString, message);
    const CommandLine parsed = parseCommandLine(arguments);
    QCOMPARE(int(parsed.action), action);
    QCOMPARE(parsed.file, file.isEmpty() ? QString() : QDir::current().absoluteFilePath(file));
    QVERIFY2(parsed.message.contains(message), qPrintable(parsed.message));
}

// The real executable: --help and --version need no display; Qt's own
// options are taken before the program reads the rest.
void WaysInTest::theProgramItself_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("out");
    QTest::addColumn<QString>("err");
    QTest::newRow("--help") << QStringList{"--help"} << 0 << "Usage: bunzora" << QString();
    QTest::newRow("--version") << QStringList{"--version"} << 0 << "Bunzora 1.10\n" << QString();
    QTest::newRow("Qt's options work, ours are checked")
        << QStringList{"-platform", "offscreen", "-style", "Fusion", "--bogus"} << 2 << QString()
        << "Unknown option 'bogus'";
}

void WaysInTest::theProgramItself()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(QString, out);
    QFETCH(QString, err);
    QProcess program;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // No display at all: a window would fail to start.
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        env.remove(QLatin1String(name));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    program.setProcessEnvironment(env);
    program.start(QStringLiteral(BUNZORA_EXECUTABLE), arguments);
    QVERIFY(program.waitForFinished(20000));
    const QString stdOut = QString::fromLocal8Bit(program.readAllStandardOutput());
    const QString stdErr = QString::fromLocal8Bit(program.readAllStandardError());
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), exitCode);
    QVERIFY2(stdOut.contains(out), qPrintable(stdOut));
    QVERIFY2(stdErr.contains(err), qPrintable(stdErr));
    if (exitCode != 0)
        QVERIFY2(!stdErr.contains(QStringLiteral("platform")) && !stdErr.contains(QStringLiteral("style")),
                 qPrintable(stdErr));
}

// bunzora FILE: the main window shows, then the open command runs on FILE as
// File > Open would after its dialog, and the dialog then offers FILE.
void WaysInTest::fileNamedAtStart_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<std::string>("content");  // empty: no such file
    QTest::addColumn<bool>("opened");
    QTest::addColumn<int>("box");  // -1: none
    QTest::newRow("a readme") << "good.txt" << readmeBytes("Tool") << true << -1;
    QTest::newRow("not made by Bunzora") << "other.txt"
                                         << "just text\r\n"s << false << int(widgets::BoxKind::Message);
    QTest::newRow("missing") << "missing.txt"
                             << ""s << false << int(widgets::BoxKind::Error);
}

void WaysInTest::fileNamedAtStart()
{
    QFETCH(QString, name);
    QFETCH(std::string, content);
    QFETCH(bool, opened);
    QFETCH(int, box);
    const QString path = fx->path(name);
    if (!content.empty())
        WindowsFixture::writeBytes(path, content);

    startBunzora(parseCommandLine({QStringLiteral("bunzora"), path}).file)
        .release();  // the fixture deletes it
    QVERIFY(mainWindow()->isVisible());
    QCOMPARE(fieldEdits()[0]->text(), QString());  // not before the window shows
    QCoreApplication::processEvents();

    QCOMPARE(fieldEdits()[0]->text(), opened ? QStringLiteral("Tool") : QString());
    QCOMPARE(explanationBox()->textBytes(), opened ? "abc\r\n\r\n" + kSig : ""s);
    QCOMPARE(fx->boxes.size(), std::size_t(box < 0 ? 0 : 1));
    if (box >= 0) {
        QCOMPARE(int(fx->boxes[0].kind), box);
        QVERIFY2(fx->boxes[0].text.contains(path), qPrintable(fx->boxes[0].text));
    }
    widgets::dialogseam::setNextAnswer(std::nullopt);
    openAction()->trigger();
    QCOMPARE(widgets::dialogseam::lastSetup().fileName, path);
}

// A file dropped anywhere on either window opens (the first of several, with
// no box for the rest); nothing is inserted where it landed.
void WaysInTest::fileDropped_data()
{
    QTest::addColumn<QString>("target");
    QTest::newRow("main window: the explanation box") << "Form1.Memo1";
    QTest::newRow("main window: a field") << "Form1.Edit2";
    QTest::newRow("main window: a label panel") << "Form1.Panel3";
    QTest::newRow("main window: a button") << "Form1.BitBtn1";
    QTest::newRow("preview window: its box") << "Form2.Memo1";
    QTest::newRow("preview window: the save button") << "Form2.BitBtn1";
}

void WaysInTest::fileDropped()
{
    QFETCH(QString, target);
    fx->start();
    fieldEdits()[1]->setText(QStringLiteral("kept?"));
    createButton()->click();
    const std::string preview = previewWindow()->previewBox->textBytes();
    QWidget* window =
        target.startsWith(QLatin1String("Form1")) ? static_cast<QWidget*>(mainWindow()) : previewWindow();
    window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window));
    auto* w = window->findChild<QWidget*>(target.section(QLatin1Char('.'), 1));
    QVERIFY(w);
    if (auto* box = qobject_cast<QPlainTextEdit*>(w))
        w = box->viewport();

    const QString first = fx->path(QStringLiteral("first.txt"));
    const QString second = fx->path(QStringLiteral("second.txt"));
    WindowsFixture::writeBytes(first, readmeBytes("First"));
    WindowsFixture::writeBytes(second, "not a readme\r\n"s);
    QVERIFY(dragAndDrop(w, fileDrag({first, second})));

    QCOMPARE(fieldEdits()[0]->text(), QStringLiteral("First"));
    QCOMPARE(fieldEdits()[1]->text(), QStringLiteral("value2"));
    QCOMPARE(explanationBox()->textBytes(), "abc\r\n\r\n" + kSig);
    QCOMPARE(previewWindow()->previewBox->textBytes(), preview);
    QVERIFY(fx->boxes.empty());
    widgets::dialogseam::setNextAnswer(std::nullopt);
    openAction()->trigger();
    QCOMPARE(widgets::dialogseam::lastSetup().fileName, first);
}

// Plain text dropped on a text box or a field still goes in where it lands,
// fitted to Shift-JIS; a web address is text, not a file.
void WaysInTest::textDroppedStillInserts()
{
    fx->start();
    auto* text = new QMimeData;
    text->setText(QStringLiteral("x\u2212y"));
    QVERIFY(dragAndDrop(explanationBox()->viewport(), text));
    QCOMPARE(explanationBox()->textBytes(), "x\x81\x7cy"s);

    auto* web = new QMimeData;
    web->setUrls({QUrl(QStringLiteral("https://example.org/a.txt"))});
    web->setText(QStringLiteral("https://example.org/a.txt"));
    QVERIFY(dragAndDrop(fieldEdits()[3], web));
    QCOMPARE(fieldEdits()[3]->text(), QStringLiteral("https://example.org/a.txt"));
    QVERIFY(fx->boxes.empty());
}

// While a modal window is up (a box of an earlier open, the about window) a
// dropped file is refused, so no second command starts inside the first.
void WaysInTest::noDropWhileAModalWindowIsUp()
{
    fx->start();
    const QString file = fx->path(QStringLiteral("first.txt"));
    WindowsFixture::writeBytes(file, readmeBytes("First"));
    QWidget modal;
    modal.setWindowModality(Qt::ApplicationModal);
    modal.show();
    QVERIFY(QTest::qWaitForWindowExposed(&modal));
    QVERIFY(!dragAndDrop(explanationBox()->viewport(), fileDrag({file})));
    modal.close();
    QCoreApplication::processEvents();
    QCOMPARE(fieldEdits()[0]->text(), QString());
    QCOMPARE(explanationBox()->textBytes(), ""s);
}

// A file whose name is not UTF-8 (here 説明 in Shift-JIS, as archives from
// Windows carry it), named on the command line or dropped: Qt's decoded text
// of the name is another name, so the file comes from the name's own bytes.
// Messages show the bytes that are not UTF-8 as \xNN. A symbolic link that
// loops gives the system's reason, not "does not exist".
void WaysInTest::nameThatIsNotUtf8_data()
{
    QTest::addColumn<bool>("dropped");
    QTest::addColumn<std::string>("content");  // empty: a symbolic link to itself
    QTest::addColumn<bool>("opened");
    QTest::addColumn<QString>("box");  // a part of the box's text, if one shows
    for (const bool dropped : {false, true}) {
        const char* way = dropped ? "dropped: " : "command line: ";
        QTest::newRow((way + "a readme"s).c_str()) << dropped << readmeBytes("Tool") << true << QString();
        QTest::newRow((way + "not made by Bunzora"s).c_str())
            << dropped << "just text\r\n"s << false << QStringLiteral("/\\x90\\xE0\\x96\\xBE.txt\nはBunzora");
        QTest::newRow((way + "a link that loops"s).c_str())
            << dropped << ""s << false
            << QStringLiteral("\\x90\\xE0\\x96\\xBE.txt\". %1")
                   .arg(QString::fromLocal8Bit(std::strerror(ELOOP)));
    }
}

void WaysInTest::nameThatIsNotUtf8()
{
    QFETCH(bool, dropped);
    QFETCH(std::string, content);
    QFETCH(bool, opened);
    QFETCH(QString, box);
    const std::string folder = QFile::encodeName(fx->path(QStringLiteral("."))).toStdString();
    const std::string name = "\x90\xe0\x96\xbe.txt";
    const std::string file = folder + "/" + name;
    // Qt cannot remove it with its folder: it would look for another name.
    const auto removeFile = qScopeGuard([&] { ::unlink(file.c_str()); });
    if (content.empty())
        QCOMPARE(::symlink(name.c_str(), file.c_str()), 0);
    else
        std::ofstream(file, std::ios::binary) << content;

    if (dropped) {
        fx->start();
        auto* data = new QMimeData;
        data->setUrls(
            {QUrl::fromEncoded("file://" + QByteArray::fromStdString(file).toPercentEncoding("/"))});
        QVERIFY(dragAndDrop(explanationBox()->viewport(), data));
    } else {
        // As main() has them: Qt's decoded arguments and argv's bytes.
        const std::vector<std::string> argv = {"bunzora", file};
        const QStringList arguments = {QStringLiteral("bunzora"), QString::fromLocal8Bit(file.c_str())};
        const CommandLine parsed = parseCommandLine(arguments, argv);
        QCOMPARE(parsed.nativeFile, file);
        startBunzora(parsed.nativeFile).release();  // the fixture deletes it
        QCoreApplication::processEvents();
    }

    QCOMPARE(fieldEdits()[0]->text(), opened ? QStringLiteral("Tool") : QString());
    QCOMPARE(fx->boxes.size(), std::size_t(box.isEmpty() ? 0 : 1));
    if (!box.isEmpty())
        QVERIFY2(fx->boxes[0].text.contains(box), qPrintable(fx->boxes[0].text));
}

QTEST_MAIN(WaysInTest)
#include "waysin_test.moc"
