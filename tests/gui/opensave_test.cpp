// Saving the preview and opening a readme, through the windows, with real
// files in a temporary folder.
#include "readme/readme.h"
#include "tests/gui/fixture.h"

#include <QClipboard>
#include <QComboBox>
#include <QFileDialog>
#include <QInputMethodEvent>
#include <QMimeData>
#include <QPushButton>
#include <QScopeGuard>
#include <QTextBlock>
#include <QTextDocument>
#include <QTimer>

#include <csignal>
#include <functional>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace std::string_literals;

namespace {
// Answers the next real file dialog once it is up (polling, since it comes up
// inside the command's own modal loop).
void whenDialogShown(std::function<void(QFileDialog*)> answer)
{
    auto* timer = new QTimer;
    auto tries = std::make_shared<int>(0);
    QObject::connect(timer, &QTimer::timeout, [timer, tries, answer] {
        if (auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget())) {
            timer->stop();
            timer->deleteLater();
            answer(dialog);
        } else if (++*tries > 3000) {
            // A minute: a real file dialog takes seconds to build under the
            // sanitizers on a busy machine; one never shown still ends.
            timer->stop();
            timer->deleteLater();
        }
    });
    timer->start(20);
}
// Types a full path into the dialog's file name box and presses its OK.
void typeFileName(QFileDialog* dialog, const QString& path)
{
    auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    if (!edit)
        return static_cast<QDialog*>(dialog)->reject();
    edit->setText(path);
    static_cast<QDialog*>(dialog)->accept();
    if (dialog->isVisible())
        static_cast<QDialog*>(dialog)->reject();
}

// Puts text into a field or the explanation box the way a user can: typed (one
// key event carrying it all, as a keyboard macro sends it), pasted with Ctrl+V,
// dropped at the end, or committed by the input method.
void enterText(QWidget* w, const QString& way, const QString& text)
{
    w->setFocus();
    auto* box = qobject_cast<QPlainTextEdit*>(w);
    if (box)
        box->moveCursor(QTextCursor::End);
    else
        static_cast<QLineEdit*>(w)->end(false);
    if (way == "typed") {
        QTest::sendKeyEvent(QTest::Press, w, Qt::Key_unknown, text, {});
    } else if (way == "pasted") {
        QGuiApplication::clipboard()->setText(text);
        QTest::keyClick(w, Qt::Key_V, Qt::ControlModifier);
    } else if (way == "dropped") {
        QMimeData data;
        data.setText(text);
        QWidget* target = box ? box->viewport() : w;
        const QPointF at(target->width() - 2, target->height() / 2);
        // A drag enters, moves and is let go, as the drag manager sends it.
        QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(target, &enter);
        QDragMoveEvent move(at.toPoint(), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(target, &move);
        QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(target, &drop);
    } else {
        QInputMethodEvent commit;
        commit.setCommitString(text);
        QCoreApplication::sendEvent(w, &commit);
    }
}
}  // namespace

class OpenSaveTest : public QObject {
    Q_OBJECT

    std::unique_ptr<WindowsFixture> fx;

    static void open(const QString& path) { WindowsFixture::open(path); }
    static void save(const QString& path) { WindowsFixture::save(path); }
    void fillAll()
    {
        for (int n = 1; n <= 9; ++n)
            WindowsFixture::setField(n,
                                     "\x92\x6c"
                                     "value " +
                                         std::to_string(n));  // 値
    }

private slots:
    void init()
    {
        fx = std::make_unique<WindowsFixture>();
        fx->start();
        // Let an unprivileged child into the test folder; it stays this
        // user's own, so the program there is a portable copy.
        QFile::setPermissions(fx->dir.path(), QFileDevice::Permissions(0x7755));
    }
    void cleanup() { fx.reset(); }

    void roundTrip_data();
    void roundTrip();
    void savesPreviewByteForByte_data();
    void savesPreviewByteForByte();
    void saveDialogSetEveryTime();
    void saveCancelled();
    void openReads_data();
    void openReads();
    void openRefusals_data();
    void openRefusals();
    void openDialogRemembersLastFile();
    void dialogsStartInDocumentsThenLastFolder();
    void saveFailures_data();
    void saveFailures();
    void saveReadOnlyFolderWritableFile();
    void openUnreadable();
    void realSaveDialog();
    void realOpenDialog();
    void enteredTextMakesAReadableReadme_data();
    void enteredTextMakesAReadableReadme();
    void longOpenedValueSavedWhole();
};

void OpenSaveTest::roundTrip_data()
{
    QTest::addColumn<QList<int>>("emptyFields");
    QTest::newRow("all nine fields filled") << QList<int>{};
    QTest::newRow("fields 2, 5 and 9 empty") << QList<int>{2, 5, 9};
    QTest::newRow("every field empty") << QList<int>{1, 2, 3, 4, 5, 6, 7, 8, 9};
}

void OpenSaveTest::roundTrip()
{
    QFETCH(QList<int>, emptyFields);
    fillAll();
    for (int n : emptyFields)
        WindowsFixture::setField(n, "");
    explanationBox()->setTextBytes("first line\r\n\x83\x65\x83\x58\x83\x67");  // テスト
    createButton()->click();
    const std::string composed = previewWindow()->previewBox->textBytes();
    const std::vector<std::string> fields = fieldTexts();
    const std::string explanation = explanationBox()->textBytes();

    const QString file = fx->path("Readme.txt");
    save(file);
    QCOMPARE(WindowsFixture::bytesOf(file), composed);

    // Start afresh and open it: the fields and explanation come back.
    fx->start();
    open(file);
    QVERIFY(fx->boxes.empty());
    QCOMPARE(fieldTexts(), fields);
    QCOMPARE(explanationBox()->textBytes(), explanation);
    createButton()->click();
    QCOMPARE(previewWindow()->previewBox->textBytes(), composed);
}

void OpenSaveTest::savesPreviewByteForByte_data()
{
    QTest::addColumn<std::string>("preview");
    QTest::newRow("worked example (ii)") << label(1) + "Tool\r\n" + kSep + "\r\n\r\n" + kSig + "\r\n";
    QTest::newRow("no break at the end") << kSep + "\r\nabc\r\n\r\n" + kSig;
    QTest::newRow("empty box gives 0 bytes") << ""s;
    QTest::newRow("a long line is not wrapped") << std::string(2000, 'w') + "\r\n\x8a\xbf\x8e\x9a";  // 漢字
}

void OpenSaveTest::savesPreviewByteForByte()
{
    QFETCH(std::string, preview);
    const QString file = fx->path("out.txt");
    WindowsFixture::writeBytes(file, std::string(5000, 'o'));  // a longer old file
    previewWindow()->previewBox->setTextBytes(preview);
    save(file);
    QCOMPARE(WindowsFixture::bytesOf(file), preview);
    save(file);
    QCOMPARE(WindowsFixture::bytesOf(file), preview);
    QCOMPARE(previewWindow()->previewBox->textBytes(), preview);
    QVERIFY(fx->boxes.empty());
}

void OpenSaveTest::saveDialogSetEveryTime()
{
    for (const QString& name : {QStringLiteral("Other.txt"), QStringLiteral("noextension")}) {
        save(fx->path(name));
        const widgets::FileDialogSetup s = widgets::dialogseam::lastSetup();
        QCOMPARE(s.kind, widgets::FileDialogSetup::Kind::Save);
        QCOMPARE(s.title, QStringLiteral("名前を付けて保存"));
        QCOMPARE(s.fileName, QStringLiteral("Readme.txt"));
        QCOMPARE(s.filters, QStringList{QStringLiteral("*.txt")});
        QVERIFY(s.confirmOverwrite);
    }
    // A name typed without an extension is used as it is.
    QVERIFY(QFile::exists(fx->path("noextension")));
    QVERIFY(!QFile::exists(fx->path("noextension.txt")));
}

void OpenSaveTest::saveCancelled()
{
    const QStringList before = QDir(fx->dir.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries);
    widgets::dialogseam::setNextAnswer(std::nullopt);
    previewWindow()->saveReadme();
    QCOMPARE(QDir(fx->dir.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), before);
    QVERIFY(fx->boxes.empty());
}

void OpenSaveTest::openReads_data()
{
    QTest::addColumn<std::string>("file");
    QTest::addColumn<std::vector<std::string>>("fields");
    QTest::addColumn<std::string>("explanation");

    std::string nine;
    std::vector<std::string> values;
    for (int n = 1; n <= 9; ++n) {
        values.push_back("v" + std::to_string(n));
        nine += label(n) + values.back() + "\r\n";
    }
    auto withBreaks = [](std::string s, const std::string& br) {
        std::string out;
        for (std::size_t i = 0; i < s.size(); ++i) {
            if (s.compare(i, 2, "\r\n") == 0) {
                out += br;
                ++i;
            } else {
                out += s[i];
            }
        }
        return out;
    };
    const std::string text = nine + kSep + "\r\nabc\r\n\r\n" + kSig;
    const std::string explanation = "abc\r\n\r\n" + kSig;
    QTest::newRow("CR LF") << text << values << explanation;
    QTest::newRow("LF only") << withBreaks(text, "\n") << values << explanation;
    QTest::newRow("CR only") << withBreaks(text, "\r") << values << explanation;
    QTest::newRow("trailing empty lines") << text + "\r\n\r\n\n\r" << values << explanation;
    QTest::newRow("NUL ends the text")
        << text + "\r\n" + std::string(1, '\0') + "junk" << values << explanation;
    QTest::newRow("exactly 11 lines") << nine + kSep + "\r\n" + kSig << values << kSig;
    // Line 10 need not be a separator; by position all the same.
    std::vector<std::string> shortValues = values;
    shortValues[3] = "";
    QTest::newRow("a header line of 14 bytes or fewer")
        << withBreaks(text, "\r\n").replace(text.find(label(4)), label(4).size() + 2, "short") << shortValues
        << explanation;
    std::vector<std::string> longValues = values;
    longValues[0] = std::string(60, 'L');
    QTest::newRow("a value over 46 bytes")
        << label(1) + longValues[0] + text.substr(text.find("\r\n")) << longValues << explanation;
}

void OpenSaveTest::openReads()
{
    QFETCH(std::string, file);
    QFETCH(std::vector<std::string>, fields);
    QFETCH(std::string, explanation);
    const QString path = fx->path("in.txt");
    WindowsFixture::writeBytes(path, file);
    open(path);
    QVERIFY2(fx->boxes.empty(), fx->boxes.empty() ? "" : qPrintable(fx->boxes.front().text));
    QCOMPARE(fieldTexts(), fields);
    QCOMPARE(explanationBox()->textBytes(), explanation);
}

void OpenSaveTest::openRefusals_data()
{
    QTest::addColumn<std::string>("file");
    QTest::addColumn<int>("kind");  // widgets::BoxKind
    QTest::addColumn<QString>("text");

    const int error = int(widgets::BoxKind::Error);
    const int message = int(widgets::BoxKind::Message);
    const QString notOurs = QStringLiteral("\nはBunzoraで作成されたものではありません。");
    QTest::newRow("empty file") << ""s << error << QStringLiteral("List index out of bounds (-1)");
    QTest::newRow("line breaks only")
        << "\r\n\n\r\r\n"s << error << QStringLiteral("List index out of bounds (-1)");
    QTest::newRow("NUL first") << std::string("\0", 1) + kSig << error
                               << QStringLiteral("List index out of bounds (-1)");
    QTest::newRow("signature after a NUL") << "x\r\n" + std::string("\0", 1) + kSig << message << notOurs;
    QTest::newRow("blank line after the signature") << kSep + "\r\n" + kSig + "\r\n  \r\n"
                                                    << message << notOurs;
    QTest::newRow("blank after the signature") << kSep + "\r\n" + kSig + " " << message << notOurs;
    QTest::newRow("UTF-8") << "\xe2\x80\xbb\xe3\x81\x93\xe3\x81\xae"s << message << notOurs;
    QTest::newRow("UTF-8 with BOM") << "\xef\xbb\xbf\xe2\x80\xbb"s << message << notOurs;
    QTest::newRow("UTF-16") << "\xff\xfe\x3b\x20\x53\x30"s << message << notOurs;
    // Signed, but too short to read by position: nothing is changed.
    QTest::newRow("signed, 4 lines, not by label")
        << "a\r\nb\r\nc\r\n" + kSig << error << QStringLiteral("List index out of bounds (4)");
    QTest::newRow("signed, 9 lines") << std::string("l\r\n") + "l\r\nl\r\nl\r\nl\r\nl\r\nl\r\nl\r\n" + kSig
                                     << error << QStringLiteral("List index out of bounds (10)");
}

void OpenSaveTest::openRefusals()
{
    QFETCH(std::string, file);
    QFETCH(int, kind);
    QFETCH(QString, text);
    fillAll();
    explanationBox()->setTextBytes("keep me");
    const std::vector<std::string> before = fieldTexts();

    const QString path = fx->path("in.txt");
    WindowsFixture::writeBytes(path, file);
    open(path);
    QCOMPARE(int(fx->boxes.size()), 1);
    QCOMPARE(int(fx->boxes[0].kind), kind);
    if (kind == int(widgets::BoxKind::Message))
        QCOMPARE(fx->boxes[0].text, QDir::toNativeSeparators(path) + text);
    else
        QCOMPARE(fx->boxes[0].text, text);
    QCOMPARE(fieldTexts(), before);
    QCOMPARE(explanationBox()->textBytes(), "keep me"s);
}

void OpenSaveTest::openDialogRemembersLastFile()
{
    widgets::dialogseam::setNextAnswer(std::nullopt);
    openAction()->trigger();
    widgets::FileDialogSetup s = widgets::dialogseam::lastSetup();
    QCOMPARE(s.kind, widgets::FileDialogSetup::Kind::Open);
    QCOMPARE(s.fileName, QString());
    QCOMPARE(s.filters, QStringList{QStringLiteral("TXTﾌｧｲﾙ (*.txt)")});
    QVERIFY(s.hideFilterPatterns);
    QVERIFY(s.title.isEmpty());

    const QString missing = fx->path("typed-name-that-does-not-exist");
    open(missing);
    QCOMPARE(int(fx->boxes.size()), 1);
    QVERIFY(fx->boxes[0].text.contains(missing));
    widgets::dialogseam::setNextAnswer(std::nullopt);
    openAction()->trigger();
    QCOMPARE(widgets::dialogseam::lastSetup().fileName, missing);
}

// The dialogs open in the user's Documents folder (here the XDG documents
// folder of a configuration of the test's own), then in the folder of the
// file chosen last, which the settings file keeps for the next run beside
// the three remembered values. A remembered folder that is gone, or none in
// a file written before, gives Documents again.
void OpenSaveTest::dialogsStartInDocumentsThenLastFolder()
{
    const QString documents = fx->path(QStringLiteral("文書"));
    QVERIFY(QDir().mkpath(documents));
    QVERIFY(QDir().mkpath(fx->path(QStringLiteral("config"))));
    WindowsFixture::writeBytes(fx->path(QStringLiteral("config/user-dirs.dirs")),
                               ("XDG_DOCUMENTS_DIR=\"" + documents + "\"\n").toStdString());
    const QByteArray oldConfig = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", fx->path(QStringLiteral("config")).toLocal8Bit());
    const auto restore = qScopeGuard([&] {
        if (oldConfig.isNull())
            qunsetenv("XDG_CONFIG_HOME");
        else
            qputenv("XDG_CONFIG_HOME", oldConfig);
    });
    const auto startFolderOf = [](auto run) {
        widgets::dialogseam::setNextAnswer(std::nullopt);
        run();
        return widgets::dialogseam::lastSetup().startFolder;
    };
    const auto openDialog = [] { openAction()->trigger(); };
    const auto saveDialog = [] { QTest::mouseClick(previewWindow()->saveButton, Qt::LeftButton); };

    QCOMPARE(startFolderOf(openDialog), documents);
    QCOMPARE(startFolderOf(saveDialog), documents);

    const QString folder = fx->path(QStringLiteral("リリース"));
    QVERIFY(QDir().mkpath(folder));
    save(folder + QStringLiteral("/Readme.txt"));
    QVERIFY(QFileInfo::exists(folder + QStringLiteral("/Readme.txt")));
    QCOMPARE(startFolderOf(saveDialog), folder);
    QCOMPARE(startFolderOf(openDialog), folder);

    // Kept with the other values, and found again by the next run.
    WindowsFixture::setField(3, "Taro");
    mainWindow()->close();
    const QString ini = QString::fromStdString(WindowsFixture::bytesOf(fx->settingsFile()));
    QVERIFY2(ini.contains(QStringLiteral("cyosaku=Taro")), qPrintable(ini));
    widgets::dialogseam::forgetFolder();
    fx->start();
    QCOMPARE(startFolderOf(saveDialog), folder);

    // A folder that is gone, and a file written before the folder was kept.
    for (const std::string& before :
         {"[syoki]\r\nfolder=" + fx->path(QStringLiteral("gone")).toStdString() + "\r\n",
          std::string("[syoki]\r\ncyosaku=Taro\r\nkaitou=\r\nkaihatu=\r\n")}) {
        WindowsFixture::writeBytes(fx->settingsFile(), before);
        widgets::dialogseam::forgetFolder();
        fx->start();
        QCOMPARE(startFolderOf(saveDialog), documents);
    }
}

void OpenSaveTest::saveFailures_data()
{
    QTest::addColumn<QString>("what");
    QTest::newRow("read-only file") << "readonly";
    QTest::newRow("missing folder") << "missing";
    QTest::newRow("a folder chosen as the file") << "folder";
    QTest::newRow("full disk") << "full";
}

void OpenSaveTest::saveFailures()
{
    QFETCH(QString, what);
    const std::string old = "the old readme, which must survive\r\n";
    const std::string preview(4000, 'n');
    previewWindow()->previewBox->setTextBytes(preview);
    QString target = fx->path("Readme.txt");
    WindowsFixture::writeBytes(target, old);

    int status = 0;
    if (what == "readonly") {
        QFile::setPermissions(target,
                              QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther);
        save(target);
    } else if (what == "missing") {
        target = fx->path("no/such/folder/Readme.txt");
        save(target);
    } else if (what == "folder") {
        QDir(fx->dir.path()).mkdir(QStringLiteral("afolder"));
        target = fx->path("afolder");
        save(target);
    } else {
        // A file-size limit in a child process stands in for a full disk.
        status = inChild(
            [&] {
                save(target);
                return fx->boxes.size() == 1 && fx->boxes[0].text.contains(target) ? 0 : 1;
            },
            false, 100);
        QCOMPARE(status, 0);
        QCOMPARE(WindowsFixture::bytesOf(fx->path("Readme.txt")), old);
        QCOMPARE(QDir(fx->dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("Readme.txt")});
        return;
    }
    QCOMPARE(int(fx->boxes.size()), 1);
    QCOMPARE(fx->boxes[0].kind, widgets::BoxKind::Error);
    QVERIFY2(fx->boxes[0].text.contains(target), qPrintable(fx->boxes[0].text));
    QCOMPARE(WindowsFixture::bytesOf(fx->path("Readme.txt")), old);
    QCOMPARE(previewWindow()->previewBox->textBytes(), preview);
}

void OpenSaveTest::saveReadOnlyFolderWritableFile()
{
    // A writable file in a folder where no temporary file can be made still
    // saves, written in place.
    QDir(fx->dir.path()).mkdir(QStringLiteral("ro"));
    const QString target = fx->path("ro/Readme.txt");
    WindowsFixture::writeBytes(target, "old");
    QFile::setPermissions(target, QFileDevice::Permissions(0x6666));
    QFile::setPermissions(fx->path("ro"), QFileDevice::Permissions(0x5555));
    // The child's own state folder, where its copy of the old content goes
    // (the program's folder is not the child user's).
    const QString state = fx->path("child-state");
    QVERIFY(QDir(fx->dir.path()).mkdir(QStringLiteral("child-state")));
    QVERIFY(::chown(QFile::encodeName(state).constData(), 65534, 65534) == 0 || ::geteuid() != 0);
    previewWindow()->previewBox->setTextBytes("new text");
    const int status = inChild(
        [&] {
            ::setenv("XDG_STATE_HOME", QFile::encodeName(state).constData(), 1);
            save(target);
            return fx->boxes.empty() ? 0 : 1;
        },
        true);
    QFile::setPermissions(fx->path("ro"), QFileDevice::Permissions(0x7777));
    QCOMPARE(status, 0);
    QCOMPARE(WindowsFixture::bytesOf(target), "new text"s);
}

void OpenSaveTest::openUnreadable()
{
    fillAll();
    const std::vector<std::string> before = fieldTexts();
    // A folder chosen as the file.
    open(fx->dir.path());
    QCOMPARE(int(fx->boxes.size()), 1);
    QVERIFY(fx->boxes[0].text.contains(QDir::toNativeSeparators(fx->dir.path())));
    QCOMPARE(fieldTexts(), before);

    // A device: never read (it could be endless).
    fx->boxes.clear();
    open(QStringLiteral("/dev/zero"));
    QCOMPARE(int(fx->boxes.size()), 1);
    QVERIFY(fx->boxes[0].text.contains(QStringLiteral("/dev/zero")));
    QCOMPARE(fieldTexts(), before);

    // A file without read right, for an unprivileged user.
    const QString path = fx->path("secret.txt");
    WindowsFixture::writeBytes(path, kSep + "\r\n" + kSig);
    QFile::setPermissions(path, QFileDevice::Permissions());
    const int status = inChild(
        [&] {
            fx->boxes.clear();
            open(path);
            return fx->boxes.size() == 1 && fx->boxes[0].kind == widgets::BoxKind::Error &&
                    fx->boxes[0].text.contains(path) && fieldTexts() == before
                ? 0
                : 1;
        },
        true);
    QCOMPARE(status, 0);
}

void OpenSaveTest::realSaveDialog()
{
    previewWindow()->previewBox->setTextBytes("saved through the dialog");
    previewWindow()->show();
    // In the test's own folder, never the user's Documents, whose files the
    // dialog would otherwise list and offer.
    widgets::rememberDialogFolder(fx->path(QString()));
    const QString target = fx->path("chosen.txt");
    QString title, fileName;
    QStringList filters;
    whenDialogShown([&](QFileDialog* dialog) {
        title = dialog->windowTitle();
        filters = dialog->nameFilters();
        if (auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
            fileName = edit->text();
        typeFileName(dialog, target);
    });
    previewWindow()->saveReadme();
    QCOMPARE(title, QStringLiteral("名前を付けて保存"));
    QCOMPARE(filters, QStringList{QStringLiteral("*.txt")});
    QCOMPARE(fileName, QStringLiteral("Readme.txt"));
    QCOMPARE(WindowsFixture::bytesOf(target), "saved through the dialog"s);
}

void OpenSaveTest::realOpenDialog()
{
    const QString file = fx->path("readme-to-open.txt");
    WindowsFixture::writeBytes(file, label(1) + "opened\r\n" + kSep + "\r\n" + kSig);
    widgets::rememberDialogFolder(fx->path(QString()));
    QStringList filters, shown;
    whenDialogShown([&](QFileDialog* dialog) {
        filters = dialog->nameFilters();
        if (auto* combo = dialog->findChild<QComboBox*>(QStringLiteral("fileTypeCombo")))
            for (int i = 0; i < combo->count(); ++i)
                shown << combo->itemText(i);
        typeFileName(dialog, file);
    });
    openAction()->trigger();
    QCOMPARE(filters, QStringList{QStringLiteral("TXTﾌｧｲﾙ (*.txt)")});
    QCOMPARE(shown, QStringList{QStringLiteral("TXTﾌｧｲﾙ")});
    QCOMPARE(fieldEdits()[0]->text(), QStringLiteral("opened"));
    QCOMPARE(MainWindowSeam::lastOpenedPath(*mainWindow()), QDir::toNativeSeparators(file));
}

// Text with a NUL, with the escapes of a lone LF or CR (which the codec writes
// as those bytes), or with the escape of a byte that is no character, entered
// into field 1 or the explanation box by every way a user has. What enters is
// what a readme can hold: the text ends at a NUL or a line break, a typed
// escape becomes "?". The readme created and saved from it has no NUL byte
// and no line break inside a header line, and opens again as it was.
void OpenSaveTest::enteredTextMakesAReadableReadme_data()
{
    QTest::addColumn<QString>("way");
    QTest::addColumn<bool>("intoField");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("entered");
    const QString ab = QStringLiteral("ab"), cd = QStringLiteral("cd");
    for (const char* way : {"typed", "pasted", "dropped", "input method"}) {
        const auto row = [&](const char* what, bool field, QChar c, const QString& entered) {
            QTest::addRow("%s %s into %s", what, way, field ? "a field" : "the box")
                << QString::fromLatin1(way) << field << ab + c + cd << entered;
        };
        row("NUL", true, QChar(0), ab);
        row("NUL", false, QChar(0), ab);
        row("escaped NUL", true, QChar(0xF700), ab);
        row("escaped NUL", false, QChar(0xF700), ab);
        row("escaped LF", true, QChar(0xF70A), ab);
        row("escaped CR", true, QChar(0xF70D), ab);
        row("escaped bad byte", true, QChar(0xF781), ab + u'?' + cd);
    }
}

void OpenSaveTest::enteredTextMakesAReadableReadme()
{
    QFETCH(QString, way);
    QFETCH(bool, intoField);
    QFETCH(QString, text);
    QFETCH(QString, entered);
    for (int n = 1; n <= 9; ++n)
        WindowsFixture::setField(n, intoField && n == 1 ? "" : "v" + std::to_string(n));
    QWidget* target = intoField ? static_cast<QWidget*>(fieldEdits()[0]) : explanationBox();
    enterText(target, way, text);
    QCOMPARE(intoField ? fieldEdits()[0]->text() : explanationBox()->document()->toRawText(), entered);

    createButton()->click();
    const QString file = fx->path("Readme.txt");
    save(file);
    const std::string saved = WindowsFixture::bytesOf(file);
    QVERIFY(saved.find('\0') == std::string::npos);
    const std::vector<std::string> fields = fieldTexts();

    fx->start();
    open(file);
    QVERIFY2(fx->boxes.empty(), fx->boxes.empty() ? "" : qPrintable(fx->boxes[0].text));
    QCOMPARE(fieldTexts(), fields);
    if (intoField)
        QCOMPARE(fieldEdits()[0]->text(), entered);
    else
        QCOMPARE(explanationBox()->document()->firstBlock().text(), entered);
}

// A readme whose header values are longer than the line edit's own limit of
// 32767 characters opens with every value whole, and composing it again
// gives the same bytes.
void OpenSaveTest::longOpenedValueSavedWhole()
{
    readme::FieldValues values;
    for (int n = 1; n <= 9; ++n)
        values[static_cast<std::size_t>(n - 1)] = "v" + std::to_string(n);
    values[0] = std::string(40000, 'x');
    for (int i = 0; values[2].size() < 70000; ++i)
        values[2] += "\x92\x98\x8d\xec" + std::to_string(i);  // 著作
    const std::string file = readme::compose(values, "explanation\r\n\r\n" + kSig);
    const QString path = fx->path("long.txt");
    WindowsFixture::writeBytes(path, file);
    open(path);
    QVERIFY(fx->boxes.empty());
    QCOMPARE(fieldEdits()[0]->text().size(), 40000);
    QCOMPARE(fieldTexts()[2], values[2]);

    createButton()->click();
    const QString again = fx->path("again.txt");
    save(again);
    QVERIFY(WindowsFixture::bytesOf(again) == file);
}

QTEST_MAIN(OpenSaveTest)
#include "opensave_test.moc"
