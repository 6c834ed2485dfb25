// Faults from outside, through the windows, with real files: files that vanish,
// are huge, read-only or in the way, a disk that fills up mid-write, settings
// files that are damaged, huge or locked, two copies storing at the same
// moment, pipes and devices in place of a file, a write in place that fails.
// Each error box is shown here once; the safe save's own cases (every path,
// what a file keeps, every failing step) are tested directly in
// tests/files/safefile_test.cpp. In every row the user is told what went wrong (or nothing went wrong) and no
// data is lost: the old file stays whole, the windows keep what they held.
#include "core/document.h"
#include "files/safefile.h"
#include "readme/readme.h"
#include "settings/lock.h"
#include "settings/profile.h"
#include "tests/common/bytesread.h"
#include "tests/gui/fixture.h"
#include "widgets/textfit.h"

#include <QCursor>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QStorageInfo>
#include <QTextBlock>
#include <QTextDocument>
#include <QTimer>

#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <fstream>
#include <functional>
#include <poll.h>
#include <random>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace std::string_literals;

namespace {

// The names in a folder, hidden temporary files included, but the drafts
// folder the program keeps beside itself (tested in drafts_test).
QStringList entries(const QString& dir)
{
    QStringList names =
        QDir(dir).entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::Hidden, QDir::Name);
    names.removeAll(QStringLiteral("drafts"));
    return names;
}

bool freeSpaceAtLeast(const QString& dir, qint64 bytes)
{
    QStorageInfo info(dir);
    return info.isValid() && info.bytesAvailable() >= bytes;
}

// Writes size bytes: the head, then chunk repeated (cut at the end).
void writeLarge(const QString& path, const std::string& head, const std::string& chunk, std::size_t size)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    QVERIFY(fd >= 0);
    std::size_t done = 0;
    auto put = [&](const std::string& s) {
        const std::size_t n = std::min(s.size(), size - done);
        QCOMPARE(::write(fd, s.data(), n), static_cast<ssize_t>(n));
        done += n;
    };
    put(head);
    std::string block;
    while (block.size() < (1u << 20))
        block += chunk;
    while (done < size)
        put(block);
    ::close(fd);
}

struct stat statOf(const QString& path)
{
    struct stat st { };
    ::lstat(QFile::encodeName(path).constData(), &st);
    return st;
}

// A figure of this process's memory from /proc/self/status, in bytes.
std::size_t memoryFigure(const char* name)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith(name))
            return line.mid(int(std::strlen(name))).trimmed().split(' ').value(0).toULongLong() * 1024;
    return 0;
}
}  // namespace

class FailureTest : public QObject {
    Q_OBJECT

    std::unique_ptr<WindowsFixture> fx;

    static void open(const QString& path) { WindowsFixture::open(path); }
    static void save(const QString& path) { WindowsFixture::save(path); }
    void fillWindow()
    {
        for (int n = 1; n <= 9; ++n)
            WindowsFixture::setField(n, "kept " + std::to_string(n));
        explanationBox()->setTextBytes("the explanation\r\nbeing written");
    }
    void verifyWindowKept()
    {
        for (int n = 1; n <= 9; ++n)
            QCOMPARE(fieldTexts()[static_cast<std::size_t>(n - 1)], "kept " + std::to_string(n));
        QCOMPARE(explanationBox()->textBytes(), "the explanation\r\nbeing written"s);
    }
    QString onlyBox(widgets::BoxKind kind)
    {
        if (fx->boxes.size() != 1 || fx->boxes[0].kind != kind)
            return QStringLiteral("<%1 boxes>").arg(fx->boxes.size());
        return fx->boxes[0].text;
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

    void openFileThatVanished();
    void boxesShowNamesAsPlainText();
    void openHugeFile_data();
    void openHugeFile();
    void saveOverReadOnlyFile_data();
    void saveOverReadOnlyFile();
    void saveDiskFullMidWrite_data();
    void saveDiskFullMidWrite();
    void settingsFileFaults_data();
    void settingsFileFaults();
    void twoCopiesStoreAtOnce_data();
    void twoCopiesStoreAtOnce();
    void writesFromTwoCopiesTakeTurns();
    void saveRefusesWhatIsNoFile_data();
    void saveRefusesWhatIsNoFile();
    void failedWriteInPlaceKeepsBackup();
    void hugeSettingsFileInLittleMemory();
    void lockedSettingsFolder();
};

// The dialog answers with a file that is gone by the time it is read: the
// error names it and nothing in the window changes.
void FailureTest::openFileThatVanished()
{
    fillWindow();
    const QString path = fx->path("Readme.txt");
    WindowsFixture::writeBytes(path, label(1) + "x\r\n" + kSep + "\r\n" + kSig);
    widgets::dialogseam::setNextAnswer(path);
    QVERIFY(QFile::remove(path));
    // The error box comes with the usual cursor.
    bool busyAtBox = false;
    widgets::setBoxHook([&](widgets::BoxKind k, const QString& t) {
        busyAtBox = QGuiApplication::overrideCursor() != nullptr;
        fx->boxes.push_back({k, t});
    });
    openAction()->trigger();
    QVERIFY(!busyAtBox);
    QVERIFY(QGuiApplication::overrideCursor() == nullptr);
    const QString box = onlyBox(widgets::BoxKind::Error);
    QVERIFY2(box.contains(QDir::toNativeSeparators(path)), qPrintable(box));
    verifyWindowKept();
    QCOMPARE(MainWindowSeam::lastOpenedPath(*mainWindow()), path);
}

// A file name that looks like markup, or holds a line break, is shown in the
// real boxes as plain text (no picture as tall as the screen, no link) with
// the line break escaped as bunzora-cli writes it, so it adds no line of its
// own to the box: in the plain message box (a file that is not a readme) and
// in the error box (a file that does not exist).
void FailureTest::boxesShowNamesAsPlainText()
{
    const QString name =
        QStringLiteral("<img width=900 height=3000 src=x><a href=mailto:x@example.invalid>here<br>\nOK.txt");
    const QString notReadme = fx->path(name);
    WindowsFixture::writeBytes(notReadme, "just text\r\n");
    widgets::setBoxHook(nullptr);
    for (const QString& path : {notReadme, fx->path(QStringLiteral("missing ") + name)}) {
        QString text;
        Qt::TextFormat format = Qt::AutoText;
        auto* poll = new QTimer(qApp);
        QObject::connect(poll, &QTimer::timeout, qApp, [&, poll] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                text = box->text();
                format = box->textFormat();
                poll->deleteLater();
                box->accept();
            }
        });
        poll->start(20);
        open(path);
        QCOMPARE(format, Qt::PlainText);
        QVERIFY2(text.contains(QStringLiteral("<img width=900 height=3000 src=x><a href=")),
                 qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("here<br>\\x0aOK.txt")), qPrintable(text));
        QVERIFY2(text.count(u'\n') <= 1, qPrintable(text));
    }
}

// The largest file the open reads (64 MiB): a readme whose text ends at a
// NUL followed by zeros (written sparsely), and real text with the
// signature at its end. Each opens; the program shows the busy cursor while
// it works and takes it away afterwards. A sparse 3 GiB file is refused
// before a byte of it is read, as bunzora-cli refuses it.
void FailureTest::openHugeFile_data()
{
    QTest::addColumn<bool>("allText");
    QTest::addColumn<qint64>("size");
    QTest::newRow("readme, NUL, then zeros") << false << qint64(core::kLargestFile);
    QTest::newRow("64 MiB of text") << true << qint64(core::kLargestFile);
    QTest::newRow("3 GiB, sparse: refused unread") << false << (qint64(3) << 30);
}

void FailureTest::openHugeFile()
{
    QFETCH(bool, allText);
    QFETCH(qint64, size);
    const std::size_t kSize = std::size_t(size);
    if (!freeSpaceAtLeast(fx->dir.path(), qint64(1) << 30))
        QSKIP("less than 1 GB free for the 64 MiB file");
    fillWindow();
    std::string head;
    for (int n = 1; n <= 9; ++n)
        head += label(n) + "big " + std::to_string(n) + "\r\n";
    head += kSep + "\r\n";
    const QString path = fx->path("huge.txt");
    std::string line;
    for (int i = 0; i < 16; ++i)
        line += "a line of the explanation, \x93\xfa\x96\x7b\x8c\xea (Japanese) and more ";
    line += "\r\n";
    std::string explanationEnd;
    if (allText) {
        explanationEnd = "\r\n" + kSig + "\r\n";
        writeLarge(path, head, line, kSize - explanationEnd.size());
        QFile f(path);
        QVERIFY(f.open(QIODevice::Append));
        f.write(explanationEnd.data(), qint64(explanationEnd.size()));
    } else {
        WindowsFixture::writeBytes(path,
                                   head + "short explanation\r\n" + kSig + "\r\n" + std::string(1, '\0'));
        QVERIFY(::truncate(QFile::encodeName(path).constData(), off_t(kSize)) == 0);
    }
    QCOMPARE(QFileInfo(path).size(), qint64(kSize));

    // The busy cursor as the explanation box is filled, late in the command.
    bool busyWhileFilling = false;
    bool filled = false;
    QObject::connect(explanationBox()->document(), &QTextDocument::contentsChange, mainWindow(), [&] {
        filled = true;
        const QCursor* c = QGuiApplication::overrideCursor();
        busyWhileFilling = c && c->shape() == Qt::WaitCursor;
    });
    const auto started = std::chrono::steady_clock::now();
    const std::vector<std::string> before = fieldTexts();
    const std::uint64_t readBefore = bytesRead();
    open(path);
    const auto seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    qInfo("opening the %lld MiB file took %.1f s", static_cast<long long>(size >> 20), seconds);
    QFile::remove(path);
    if (kSize > core::kLargestFile) {
        const QString box = onlyBox(widgets::BoxKind::Error);
        QVERIFY2(box.contains(path) && box.contains(QStringLiteral("too big")), qPrintable(box));
        QVERIFY2(bytesRead() - readBefore < (1u << 20), "read before it was refused");
        QCOMPARE(fieldTexts(), before);
        QVERIFY(QGuiApplication::overrideCursor() == nullptr);
        return;
    }

    QVERIFY2(fx->boxes.empty(), fx->boxes.empty() ? "" : qPrintable(fx->boxes[0].text));
    for (int n = 1; n <= 9; ++n)
        QCOMPARE(fieldTexts()[static_cast<std::size_t>(n - 1)], "big " + std::to_string(n));
    if (allText) {
        const QTextDocument* doc = explanationBox()->document();
        QCOMPARE(doc->lastBlock().text(), bridge::sjisqt::decode(kSig));
        QCOMPARE(doc->firstBlock().text(), bridge::sjisqt::decodeText(line.substr(0, line.size() - 2)));
    } else {
        QCOMPARE(explanationBox()->textBytes(), "short explanation\r\n" + kSig);
    }
    QVERIFY(filled);
    QVERIFY(QGuiApplication::overrideCursor() == nullptr);
    QVERIFY(busyWhileFilling);
}

// A file made read-only cannot be saved over: the error names it, the file
// keeps its bytes, no temporary file is left, the preview keeps its text. As
// root (who may write anything, so the program checks the write bits itself)
// and as an unprivileged user (refused by the system).
void FailureTest::saveOverReadOnlyFile_data()
{
    QTest::addColumn<bool>("unprivileged");
    QTest::newRow("as this user") << false;
    QTest::newRow("as an unprivileged user") << true;
}

void FailureTest::saveOverReadOnlyFile()
{
    QFETCH(bool, unprivileged);
    const QString target = fx->path("Readme.txt");
    const std::string old = "the old readme, kept whole\r\n";
    WindowsFixture::writeBytes(target, old);
    QFile::setPermissions(target, QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther);
    const std::string preview = kSep + "\r\nnew text\r\n\r\n" + kSig;
    previewWindow()->previewBox->setTextBytes(preview);
    const QStringList before = entries(fx->dir.path());

    const int status = inChild(
        [&] {
            save(target);
            const QString box = onlyBox(widgets::BoxKind::Error);
            return box.contains(target) && previewWindow()->previewBox->textBytes() == preview ? 0 : 1;
        },
        unprivileged);
    QCOMPARE(status, 0);
    QCOMPARE(WindowsFixture::bytesOf(target), old);
    QCOMPARE(entries(fx->dir.path()), before);
}

// The disk fills up part of the way through the write (a file-size limit
// in a child process): the write error names the file, the old file is whole
// (or, when there was none, there is still none), no temporary file is left.
void FailureTest::saveDiskFullMidWrite_data()
{
    QTest::addColumn<bool>("oldFile");
    QTest::addColumn<int>("limit");
    QTest::newRow("over an old file") << true << 4096;
    QTest::newRow("a new file") << false << 4096;
    QTest::newRow("no room at all") << true << 0;
}

void FailureTest::saveDiskFullMidWrite()
{
    QFETCH(bool, oldFile);
    QFETCH(int, limit);
    const QString target = fx->path("Readme.txt");
    const std::string old = "the old readme\r\n" + kSig + "\r\n";
    if (oldFile)
        WindowsFixture::writeBytes(target, old);
    std::string preview;
    for (int i = 0; preview.size() < 100000; ++i)
        preview += "line " + std::to_string(i) + " \x8a\xbf\x8e\x9a\r\n";
    previewWindow()->previewBox->setTextBytes(preview);
    const QStringList before = entries(fx->dir.path());

    const int status = inChild(
        [&] {
            save(target);
            const QString box = onlyBox(widgets::BoxKind::Error);
            return box.contains(target) && previewWindow()->previewBox->textBytes() == preview ? 0 : 1;
        },
        false, rlim_t(limit));
    QCOMPARE(status, 0);
    QCOMPARE(entries(fx->dir.path()), before);
    QCOMPARE(QFile::exists(target), oldFile);
    if (oldFile)
        QCOMPARE(WindowsFixture::bytesOf(target), old);

    // Once there is room again, the same save goes through.
    save(target);
    QVERIFY(fx->boxes.empty());
    QCOMPARE(WindowsFixture::bytesOf(target), preview);
}

// The settings file in a bad way. The load never reports anything; the store
// either works, keeping every byte that was there, or reports an error naming
// the file and changes nothing, with the window left open once.
void FailureTest::settingsFileFaults_data()
{
    QTest::addColumn<QString>("fault");
    QTest::newRow("read-only") << "readonly";
    QTest::newRow("a folder in its place") << "folder";
    QTest::newRow("random binary bytes") << "binary";
    QTest::newRow("10 MB") << "huge";
}

void FailureTest::settingsFileFaults()
{
    QFETCH(QString, fault);
    const QString ini = fx->settingsFile();
    std::string content;
    QStringList loaded{QString(), QString(), QString()};
    if (fault == "readonly") {
        content = "[syoki]\r\ncyosaku=c\r\nkaitou=k\r\nkaihatu=h\r\n";
        WindowsFixture::writeBytes(ini, content);
        QFile::setPermissions(ini, QFileDevice::ReadOwner | QFileDevice::ReadGroup);
        loaded = {"c", "k", "h"};
    } else if (fault == "folder") {
        QVERIFY(QDir(fx->dir.path()).mkdir(QStringLiteral("bunzora.ini")));
        WindowsFixture::writeBytes(ini + "/inside.txt", "kept");
    } else if (fault == "binary") {
        std::mt19937 rng(1234);
        for (int i = 0; i < 65536; ++i)
            content += static_cast<char>(rng());
        WindowsFixture::writeBytes(ini, content);
    } else {
        // 10 MB of other sections and keys, ours at the end, one value longer
        // than the 2047 bytes a read gives back.
        for (int i = 0; content.size() < (10u << 20); ++i)
            content +=
                "[section" + std::to_string(i) + "]\r\nkey=" + std::string(200, 'v') + "\r\n; note\r\n";
        content += "[syoki]\r\ncyosaku=" + std::string(3000, 'L') + "\r\nkaitou=k\r\nkaihatu=h\r\n";
        WindowsFixture::writeBytes(ini, content);
        loaded = {QString(2047, u'L'), "k", "h"};
    }

    const auto started = std::chrono::steady_clock::now();
    fx->start();
    QVERIFY(fx->boxes.empty());
    QCOMPARE(fieldEdits()[2]->text(), loaded[0]);
    QCOMPARE(fieldEdits()[6]->text(), loaded[1]);
    QCOMPARE(fieldEdits()[8]->text(), loaded[2]);

    fieldEdits()[2]->setText(QStringLiteral("著作者"));
    fieldEdits()[6]->setText(QStringLiteral("LHA"));
    fieldEdits()[8]->setText(QString());
    mainWindow()->close();
    qInfo("load and store took %.2f s",
          std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count());

    const bool mustFail = fault == "readonly" || fault == "folder";
    if (mustFail) {
        const QString box = onlyBox(widgets::BoxKind::Error);
        QVERIFY2(box.contains(ini), qPrintable(box));
        QVERIFY(mainWindow()->isVisible());
        QCOMPARE(fx->ends, 0);
        if (fault == "readonly")
            QCOMPARE(WindowsFixture::bytesOf(ini), content);
        else
            QCOMPARE(WindowsFixture::bytesOf(ini + "/inside.txt"), "kept"s);
        QCOMPARE(entries(fx->dir.path()), QStringList{QStringLiteral("bunzora.ini")});
        return;
    }
    QVERIFY2(fx->boxes.empty(), fx->boxes.empty() ? "" : qPrintable(fx->boxes[0].text));
    QCOMPARE(fx->ends, 1);
    QCOMPARE(entries(fx->dir.path()), QStringList{QStringLiteral("bunzora.ini")});
    const std::string after = WindowsFixture::bytesOf(ini);
    if (fault == "binary") {
        // Nothing of the old bytes is lost: the section goes after them.
        QVERIFY(after.size() > content.size());
        QVERIFY(after.compare(0, content.size(), content) == 0);
    } else {
        const std::size_t ours = content.find("[syoki]");
        QVERIFY(after.compare(0, ours, content, 0, ours) == 0);
        QCOMPARE(after.substr(ours),
                 "[syoki]\r\ncyosaku=\x92\x98\x8d\xec\x8e\xd2\r\nkaitou=LHA\r\nkaihatu=\r\n"s);
    }
    bridge::IniFile file(ini);
    QCOMPARE(file.readString("syoki", "cyosaku", "-"), QStringLiteral("著作者"));
    QCOMPARE(file.readString("syoki", "kaitou", "-"), QStringLiteral("LHA"));
    QCOMPARE(file.readString("syoki", "kaihatu", "-"), QString());
}

// Two copies of the program close at the same moment, each storing its own
// three values (two child processes released together). Afterwards the
// settings file is whole: every other line as it was, the three values of
// one copy or the other, never a mix, no temporary file left.
void FailureTest::twoCopiesStoreAtOnce_data()
{
    QTest::addColumn<bool>("fileExists");
    QTest::newRow("over a settings file with other content") << true;
    QTest::newRow("no settings file yet") << false;
}

void FailureTest::twoCopiesStoreAtOnce()
{
    QFETCH(bool, fileExists);
    const QString ini = fx->settingsFile();
    const std::string other = "; other settings\r\n[other]\r\nkey=value\r\n\r\n";
    const std::string others =
        other + std::string(20000, ';') + "\r\n";  // a file that takes a while to write
    int mixed = 0;
    constexpr int kRounds = 40;
    for (int round = 0; round < kRounds; ++round) {
        QFile::remove(ini);
        if (fileExists)
            WindowsFixture::writeBytes(ini,
                                       others + "[syoki]\r\ncyosaku=old\r\nkaitou=old\r\nkaihatu=old\r\n");
        const std::string a = "copy A " + std::to_string(round) + std::string(300, 'a');
        const std::string b = "copy B " + std::to_string(round) + std::string(300, 'b');

        int gate[2];
        QVERIFY(::pipe(gate) == 0);
        pid_t pids[2];
        for (int copy = 0; copy < 2; ++copy) {
            const std::string& mine = copy == 0 ? a : b;
            pids[copy] = fork();
            if (pids[copy] == 0) {
                ::close(gate[1]);
                for (int n : {3, 7, 9})
                    widgets::setFieldText(fieldEdits()[static_cast<std::size_t>(n - 1)],
                                          bridge::sjisqt::decode(mine + " field " + std::to_string(n)));
                char c;
                (void)!::read(gate[0], &c, 1);  // both go when the gate closes
                mainWindow()->close();
                _exit(fx->boxes.empty() && fx->ends == 1 ? 0 : 1);
            }
        }
        ::close(gate[0]);
        ::close(gate[1]);
        for (pid_t pid : pids) {
            int status = 0;
            waitpid(pid, &status, 0);
            QVERIFY(WIFEXITED(status));
            QCOMPARE(WEXITSTATUS(status), 0);
        }

        QCOMPARE(entries(fx->dir.path()), QStringList{QStringLiteral("bunzora.ini")});
        const std::string after = WindowsFixture::bytesOf(ini);
        const std::string head = fileExists ? others : "";
        QVERIFY2(after.starts_with(head + "[syoki]\r\n"), after.substr(0, 80).c_str());
        std::string rest = after.substr(head.size() + 9);
        char from[3] = {};
        int i = 0;
        for (const char* key : {"cyosaku", "kaitou", "kaihatu"}) {
            const int n = i == 0 ? 3 : i == 1 ? 7 : 9;
            const std::string suffix = " field " + std::to_string(n) + "\r\n";
            const std::string lineA = key + "="s + a + suffix, lineB = key + "="s + b + suffix;
            QVERIFY2(rest.starts_with(lineA) || rest.starts_with(lineB), rest.substr(0, 60).c_str());
            from[i] = rest.starts_with(lineA) ? 'A' : 'B';
            rest = rest.substr(lineA.size());
            ++i;
        }
        QCOMPARE(rest, std::string());
        if (from[0] != from[1] || from[1] != from[2])
            ++mixed;
    }
    // A key that kept "old" (or lost its line) would mean one copy's write
    // started from a file that the other then replaced; values from both
    // copies, that the three were not stored together.
    QCOMPARE(mixed, 0);
}

// The root of the case above, made likely: two processes write keys of their
// own into the same settings file at the same time, through the settings
// accessor. A write that started from a file the other one then replaced
// would drop the other's key; every key must be there afterwards.
void FailureTest::writesFromTwoCopiesTakeTurns()
{
    const QString ini = fx->settingsFile();
    WindowsFixture::writeBytes(ini, "; kept\r\n[syoki]\r\ncyosaku=x\r\n");
    constexpr int kKeys = 40;
    int gate[2];
    QVERIFY(::pipe(gate) == 0);
    pid_t pids[2];
    for (int copy = 0; copy < 2; ++copy) {
        pids[copy] = fork();
        if (pids[copy] == 0) {
            ::close(gate[1]);
            char c;
            (void)!::read(gate[0], &c, 1);
            const bridge::IniFile file(ini);
            for (int k = 0; k < kKeys; ++k)
                file.writeString(QStringLiteral("syoki"), QStringLiteral("copy%1_%2").arg(copy).arg(k),
                                 QStringLiteral("value %1").arg(k));
            _exit(0);
        }
    }
    ::close(gate[0]);
    ::close(gate[1]);
    for (pid_t pid : pids) {
        int status = 0;
        waitpid(pid, &status, 0);
        QVERIFY(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    const bridge::IniFile file(ini);
    int missing = 0;
    for (int copy = 0; copy < 2; ++copy)
        for (int k = 0; k < kKeys; ++k)
            missing += file.readString(QStringLiteral("syoki"), QStringLiteral("copy%1_%2").arg(copy).arg(k),
                                       {}) != QStringLiteral("value %1").arg(k);
    QCOMPARE(missing, 0);
    QCOMPARE(file.readString(QStringLiteral("syoki"), QStringLiteral("cyosaku"), {}), QStringLiteral("x"));
    QVERIFY(WindowsFixture::bytesOf(ini).starts_with("; kept\r\n[syoki]\r\n"));
    QCOMPARE(entries(fx->dir.path()), QStringList{QStringLiteral("bunzora.ini")});
}

// Anything but a regular file in place of the target (or at the end of a
// symbolic link) is refused with a clear error, and stays what it was.
void FailureTest::saveRefusesWhatIsNoFile_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("a pipe") << "pipe";
    QTest::newRow("a device") << "device";
    QTest::newRow("a symbolic link to a pipe") << "link";
}

void FailureTest::saveRefusesWhatIsNoFile()
{
    QFETCH(QString, kind);
    const QString target = fx->path(QStringLiteral("Readme.txt"));
    const QByteArray t = QFile::encodeName(target);
    const QString node = kind == "link" ? fx->path(QStringLiteral("pipe")) : target;
    const QByteArray n = QFile::encodeName(node);
    if (kind == "device") {
        if (geteuid() != 0)
            QSKIP("needs root to make a device node");
        QVERIFY(::mknod(n.constData(), S_IFCHR | 0666, makedev(1, 3)) == 0);
    } else {
        QVERIFY(::mkfifo(n.constData(), 0666) == 0);
    }
    if (kind == "link")
        QVERIFY(::symlink("pipe", t.constData()) == 0);
    const QStringList before = entries(fx->dir.path());
    previewWindow()->previewBox->setTextBytes("text");
    save(target);
    const QString box = onlyBox(widgets::BoxKind::Error);
    QVERIFY2(box.contains(target) && box.contains(QStringLiteral("not a regular file")), qPrintable(box));
    QCOMPARE(entries(fx->dir.path()), before);
    const struct stat st = statOf(node);
    QVERIFY(kind == "device" ? S_ISCHR(st.st_mode) : S_ISFIFO(st.st_mode));
}

// A write in place (here: of a hard-linked file) that fails part-way, after
// the backup was made and the first byte changed (a failure of the disk,
// made to happen at each step of the save in turn until one comes there, and
// at every step after it, so the old content cannot be put back either):
// the error names the backup, which holds the old content and stays.
void FailureTest::failedWriteInPlaceKeepsBackup()
{
    const QString target = fx->path(QStringLiteral("Readme.txt"));
    const std::string old = "the old readme\r\n" + kSig + "\r\n";
    WindowsFixture::writeBytes(target, old);
    QVERIFY(::link(QFile::encodeName(target).constData(),
                   QFile::encodeName(fx->path(QStringLiteral("other name.txt"))).constData()) == 0);
    std::string preview;
    while (preview.size() < 100000)
        preview += "a longer readme than the disk will take\r\n";
    previewWindow()->previewBox->setTextBytes(preview);
    const QStringList before = entries(fx->dir.path());

    QString box;
    for (long step = 0; step < 100 && !box.contains(QStringLiteral("kept in")); ++step) {
        QVERIFY(::truncate(QFile::encodeName(target).constData(), 0) == 0);
        WindowsFixture::writeBytes(target, old);
        fx->boxes.clear();
        files::safe::faults::failStep(step, EIO, true);
        save(target);
        files::safe::faults::failStep(-1, 0);
        box = fx->boxes.empty() ? QString() : fx->boxes[0].text;
    }
    QStringList added = entries(fx->dir.path());
    for (const QString& e : before)
        added.removeOne(e);
    // A step failing on the way to the backup beside the file sends it to the
    // program's backup folder, here beside the program: the folder stays.
    added.removeOne(QStringLiteral("backups"));
    QVERIFY2(added.size() == 1 && added[0].endsWith(QStringLiteral(".bak")), qPrintable(added.join(u',')));
    QVERIFY2(box.startsWith(QStringLiteral("Write error on file \"%1\"").arg(target)), qPrintable(box));
    QVERIFY2(box.contains(fx->path(added[0])), qPrintable(box));
    QCOMPARE(WindowsFixture::bytesOf(fx->path(added[0])), old);
}

// A settings file of 32 MB of empty lines, with the keys at its end: the
// values load, and the close stores them, keeping every line, in memory that
// grows by less than 256 MB (a list of the lines would take a gigabyte).
void FailureTest::hugeSettingsFileInLittleMemory()
{
    constexpr std::size_t kLines = 32u << 20;
    if (!freeSpaceAtLeast(fx->dir.path(), qint64(256) << 20))
        QSKIP("less than 256 MB free");
    const QString ini = fx->settingsFile();
    WindowsFixture::writeBytes(
        ini, std::string(kLines, '\n') + "[syoki]\r\ncyosaku=c\r\nkaitou=k\r\nkaihatu=h\r\n");
    // The peak memory counts from here.
    QFile peak(QStringLiteral("/proc/self/clear_refs"));
    if (!peak.open(QIODevice::WriteOnly) || peak.write("5") != 1)
        QSKIP("the peak memory of this process cannot be reset");
    peak.close();
    const std::size_t start = memoryFigure("VmRSS:");

    fx->start();
    QCOMPARE(fieldEdits()[2]->text(), QStringLiteral("c"));
    QCOMPARE(fieldEdits()[6]->text(), QStringLiteral("k"));
    QCOMPARE(fieldEdits()[8]->text(), QStringLiteral("h"));
    fieldEdits()[2]->setText(QStringLiteral("c2"));
    fieldEdits()[6]->setText(QStringLiteral("k2"));
    fieldEdits()[8]->setText(QStringLiteral("h2"));
    mainWindow()->close();
    const std::size_t grown = memoryFigure("VmHWM:") - start;
    qInfo("the load and the store took %zu MB more memory", grown >> 20);
    QVERIFY2(fx->boxes.empty(), fx->boxes.empty() ? "" : qPrintable(fx->boxes[0].text));
    QCOMPARE(fx->ends, 1);
    QVERIFY(grown < (std::size_t(256) << 20));
    const std::string after = WindowsFixture::bytesOf(ini);
    QCOMPARE(after.find_first_not_of('\n'), kLines);
    QCOMPARE(after.substr(kLines), "[syoki]\r\ncyosaku=c2\r\nkaitou=k2\r\nkaihatu=h2\r\n"s);
    QCOMPARE(entries(fx->dir.path()), QStringList{QStringLiteral("bunzora.ini")});
}

// Another process holds the lock that stores take turns by, and does not let
// go: the close waits a few seconds, then shows the settings error and
// changes nothing; once the lock is free, the next close stores.
void FailureTest::lockedSettingsFolder()
{
    const QString ini = fx->settingsFile();
    const std::string content = "[syoki]\r\ncyosaku=c\r\nkaitou=k\r\nkaihatu=h\r\n";
    WindowsFixture::writeBytes(ini, content);
    fx->start();
    int locked[2], release[2];
    QVERIFY(::pipe(locked) == 0 && ::pipe(release) == 0);
    const pid_t holder = fork();
    if (holder == 0) {
        // The lock as another copy of the program takes it.
        const settings::FolderLock lock(QFile::encodeName(ini).toStdString(), std::chrono::milliseconds(0));
        if (lock.busy())
            _exit(1);
        (void)!::write(locked[1], "x", 1);
        pollfd p{release[0], POLLIN, 0};
        ::poll(&p, 1, 15000);  // until released, 15 s at most
        _exit(0);
    }
    ::close(locked[1]);
    ::close(release[0]);
    char c = 0;
    QCOMPARE(::read(locked[0], &c, 1), ssize_t(1));
    ::close(locked[0]);

    fieldEdits()[2]->setText(QStringLiteral("changed"));
    mainWindow()->close();
    const QString box = onlyBox(widgets::BoxKind::Error);
    ::close(release[1]);
    int status = 0;
    waitpid(holder, &status, 0);
    QVERIFY2(box.contains(ini), qPrintable(box));
    QVERIFY(mainWindow()->isVisible());
    QCOMPARE(fx->ends, 0);
    QCOMPARE(WindowsFixture::bytesOf(ini), content);

    mainWindow()->close();
    QCOMPARE(int(fx->boxes.size()), 1);
    QCOMPARE(fx->ends, 1);
    QCOMPARE(bridge::IniFile(ini).readString("syoki", "cyosaku", {}), QStringLiteral("changed"));
}

QTEST_MAIN(FailureTest)
#include "failure_test.moc"
