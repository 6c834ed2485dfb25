// Times the windows' commands headless against the toolkit's own work on the
// same text in the same windows, and the program's start-up and memory
// against minimal Qt programs:
//
//   open    the open command on a 10 MB readme (dialog answered in advance)
//           vs QPlainTextEdit::setPlainText of the resulting explanation
//   create  the create command with a 10 MB explanation vs setPlainText of
//           the resulting readme into the preview box
//   save    the save command on a 10 MB preview vs the durable floor:
//           toPlainText, then the same bytes written to a new file beside the
//           target, fsync, rename over the target, fsync of the folder
//   startup process start to the main window shown and idle vs a plain Qt
//           program that builds the same controls with the same texts and
//           fonts (separate processes, in turn)
//   memory  peak resident size after the open command vs a program that
//           only does setPlainText of the same text (separate processes)
//   typing  a keystroke to its repaint in a 10 MB explanation with drafts kept
//           vs the same with drafts off, one at a time in turn
//   drafting  the longest pause of the window while typing goes on in a 10 MB
//           explanation and drafts are written (every 250 ms of typing) vs
//           the longest pause of the same typing with drafts off, in turn
//
// Measure and baseline run in turn, in alternating order; the ratio is the
// median of the pairs' ratios, so a slow spell of the shared machine counts
// against both. Options: --runs N (window pairs, default 7), --startup-runs N
// (default 25), --only open|create|save|typing|drafting|startup|memory, --dir DIR (where the
// files go; default a temporary folder in the current folder).
#include "bench/table.h"
#include "bench/texts.h"
#include "bridge/sjisqt.h"
#include "platform/system.h"
#include "preview/PreviewWindow.h"
#include "readme/readme.h"
#include "shell/MainWindow.h"
#include "shell/MainWindowSeam.h"
#include "widgets/boxes.h"
#include "widgets/dialogs.h"
#include "widgets/fonts.h"
#include "widgets/textbox.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTextDocument>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <functional>
#include <optional>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

// The program's windows, found by their object names among the top-level
// windows.
template <class W>
W* topLevelWindow(const char* name)
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == QLatin1String(name))
            if (auto* window = qobject_cast<W*>(w))
                return window;
    return nullptr;
}
MainWindow* mainWindow()
{
    return topLevelWindow<MainWindow>("Form1");
}
PreviewWindow* previewWindow()
{
    return topLevelWindow<PreviewWindow>("Form2");
}

// The main window's controls, found by their object names.
QLineEdit* fieldEdit(std::size_t i)
{
    return mainWindow()->findChild<QLineEdit*>(QStringLiteral("Edit%1").arg(i + 1));
}
TextBox* explanationBox()
{
    return mainWindow()->findChild<TextBox*>(QStringLiteral("Memo1"));
}
QPushButton* createButton()
{
    return mainWindow()->findChild<QPushButton*>(QStringLiteral("BitBtn1"));
}
QAction* openAction()
{
    return mainWindow()->findChild<QAction*>(QStringLiteral("Open1"));
}

constexpr std::size_t kMB = 1024 * 1024;

[[noreturn]] void die(const std::string& why)
{
    std::fprintf(stderr, "bench_windows: %s\n", why.c_str());
    std::exit(1);
}

void writeFile(const QString& path, const std::string& bytes)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        f.write(bytes.data(), qint64(bytes.size())) != qint64(bytes.size()))
        die("cannot write " + path.toStdString());
}

std::string readFile(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        die("cannot read " + path.toStdString());
    return f.readAll().toStdString();
}

// The least a save that survives a crash must do: the bytes go to a new file
// beside the target, are flushed to disk, renamed over the target, and the
// rename is flushed by an fsync of the folder.
void writeDurably(const QString& path, const std::string& bytes)
{
    const std::string target = path.toStdString();
    const std::string temp = target + ".new";
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        die("cannot create " + temp);
    for (std::size_t done = 0; done < bytes.size();) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n <= 0)
            die("cannot write " + temp);
        done += std::size_t(n);
    }
    if (::fsync(fd) != 0 || ::close(fd) != 0)
        die("cannot flush " + temp);
    if (::rename(temp.c_str(), target.c_str()) != 0)
        die("cannot rename " + temp);
    const std::string folder = QFileInfo(path).absolutePath().toStdString();
    const int dfd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd < 0 || ::fsync(dfd) != 0 || ::close(dfd) != 0)
        die("cannot flush the folder " + folder);
}

// Lets the windows finish what the last call queued (layout, painting).
void settle()
{
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
}

double timed(const std::function<void()>& f)
{
    QElapsedTimer t;
    t.start();
    f();
    settle();
    return double(t.nsecsElapsed()) * 1e-9;
}

struct Pairs {
    std::vector<double> measure, baseline, ratio;
};

// Runs measure and baseline in turn, each after its own preparation, the
// order swapped every other pair.
Pairs alternate(int runs, const std::function<void()>& prepare, const std::function<void()>& measure,
                const std::function<void()>& baseline)
{
    Pairs p;
    for (int i = 0; i < runs; ++i) {
        double m = 0, b = 0;
        for (int k = 0; k < 2; ++k) {
            prepare();
            settle();
            if ((k == 0) == (i % 2 == 0))
                m = timed(measure);
            else
                b = timed(baseline);
        }
        p.measure.push_back(m);
        p.baseline.push_back(b);
        p.ratio.push_back(m / b);
        std::fprintf(stderr, "  pair %d: %.3f s vs %.3f s (%.2fx)\n", i + 1, m, b, m / b);
    }
    return p;
}

benchtable::Row costRow(const std::string& m, const std::string& b, const Pairs& p, double goal)
{
    benchtable::Row r{m, benchtable::median(p.measure), b, benchtable::median(p.baseline), false, goal};
    r.ratio = benchtable::median(p.ratio);
    return r;
}

// ---- the windows -------------------------------------------------------------

class Windows {
public:
    explicit Windows(const QString& dir) : dir_(dir)
    {
        QCoreApplication::setApplicationName(QStringLiteral("Bunzora"));
        QApplication::setQuitOnLastWindowClosed(false);
        widgets::installFontSubstitutes();
        // The settings file goes to the bench folder, not beside the binary.
        platform::setExecutablePathHook([this] { return dir_ + QStringLiteral("/bunzora"); });
        widgets::setBoxHook(
            [](widgets::BoxKind, const QString& t) { die("a box came up: " + t.toStdString()); });
        platform::setEndApplicationHook([] {});
        new MainWindow;  // with its preview window; deleted below
        mainWindow()->show();
        mainWindow()->activateWindow();
        settle();
    }
    ~Windows()
    {
        delete previewWindow();
        delete mainWindow();
    }

private:
    QString dir_;
};

benchtable::Row benchOpen(const QString& dir, int runs)
{
    std::fprintf(stderr, "open: 10 MB readme\n");
    const QString file = dir + QStringLiteral("/open.txt");
    const std::string bytes = benchtext::readmeText(10 * kMB);
    writeFile(file, bytes);
    const std::string explanationBytes = readme::read(bytes).explanation;
    const QString explanation = bridge::sjisqt::decodeText(explanationBytes);
    TextBox* box = explanationBox();
    const Pairs p = alternate(
        runs, [&] { box->setPlainText(QString()); },
        [&] {
            widgets::dialogseam::setNextAnswer(file);
            openAction()->trigger();
        },
        [&] { box->setPlainText(explanation); });
    box->setPlainText(QString());
    widgets::dialogseam::setNextAnswer(file);
    openAction()->trigger();
    if (box->textBytes() != explanationBytes)
        die("the open command did not fill the box with the explanation");
    box->setPlainText(QString());
    return costRow("3. open 10MB readme", "setPlainText same text", p, 1.3);
}

benchtable::Row benchCreate(int runs)
{
    std::fprintf(stderr, "create: 10 MB explanation\n");
    const readme::FieldValues values = benchtext::fieldValues();
    for (std::size_t i = 0; i < values.size(); ++i)
        fieldEdit(i)->setText(bridge::sjisqt::decode(values[i]));
    const std::string explanationBytes = benchtext::japaneseText(10 * kMB);  // not signed yet
    const QString explanation = bridge::sjisqt::decodeText(explanationBytes);
    const std::string appendix(readme::signatureAppendix(explanationBytes));
    const std::string resultBytes = readme::compose(values, explanationBytes + appendix);
    const QString result = bridge::sjisqt::decodeText(resultBytes);
    previewWindow()->showActive();
    mainWindow()->activateWindow();
    const Pairs p = alternate(
        runs,
        [&] {
            explanationBox()->setPlainText(explanation);
            previewWindow()->previewBox->setPlainText(QString());
        },
        [&] { createButton()->click(); }, [&] { previewWindow()->previewBox->setPlainText(result); });
    explanationBox()->setPlainText(explanation);
    createButton()->click();
    if (previewWindow()->previewBox->textBytes() != resultBytes)
        die("the create command did not fill the preview box with the readme");
    explanationBox()->setPlainText(QString());
    return costRow("4. create with 10MB explanation", "setPlainText into preview", p, 1.5);
}

benchtable::Row benchSave(const QString& dir, int runs)
{
    std::fprintf(stderr, "save: 10 MB preview\n");
    previewWindow()->previewBox->setTextBytes(benchtext::readmeText(10 * kMB));
    settle();
    const std::string bytes = previewWindow()->previewBox->textBytes();
    const QString target = dir + QStringLiteral("/save.txt");
    const QString floor = dir + QStringLiteral("/floor.txt");
    const Pairs p = alternate(
        runs, [] {},
        [&] {
            widgets::dialogseam::setNextAnswer(target);
            previewWindow()->saveButton->click();
        },
        [&] {
            // The box gives up its text as the toolkit has it; the bytes are
            // those the save writes. The log shows the two parts apart.
            QElapsedTimer t;
            t.start();
            if (previewWindow()->previewBox->toPlainText().isEmpty())
                die("the preview box is empty");
            const qint64 text = t.nsecsElapsed();
            writeDurably(floor, bytes);
            std::fprintf(stderr, "  floor: toPlainText %.1f ms, durable write %.1f ms\n", double(text) * 1e-6,
                         double(t.nsecsElapsed() - text) * 1e-6);
        });
    if (readFile(target) != bytes || readFile(floor) != bytes)
        die("the save command or the floor did not write the preview's bytes");
    previewWindow()->previewBox->setPlainText(QString());
    return costRow("5. save 10MB preview", "toPlainText + durable write", p, 1.2);
}

// Keystroke to repaint in a 10 MB explanation with drafts kept against the
// same with drafts off: a key typed near the end, then the events it queued
// (the repaint among them). With drafts on, a keystroke only restarts the
// draft timer, or leaves it running; the form is taken when it fires, and
// encoded and written on the writer's thread.
benchtable::Row benchTyping(int runs)
{
    std::fprintf(stderr, "typing: 10 MB explanation, drafts on vs off\n");
    TextBox* box = explanationBox();
    box->setTextBytes(benchtext::japaneseText(10 * kMB));
    box->setFocus();
    box->moveCursor(QTextCursor::End);
    settle();
    const auto keystroke = [box] {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
        QCoreApplication::sendEvent(box, &press);
        QCoreApplication::sendEvent(box, &release);
        box->viewport()->repaint();
    };
    // One keystroke at a time, drafts on and off in turn (the order swapped
    // every other pair), so a slow spell of the shared machine counts against
    // both; the ratio is that of the two medians.
    Pairs p;
    const int keystrokes = runs * 60;
    for (int i = 0; i < keystrokes; ++i) {
        double t[2];
        for (int k = 0; k < 2; ++k) {
            const int on = (k + i) % 2;
            MainWindowSeam::setKeepsDrafts(*mainWindow(), on == 1);
            settle();
            t[on] = timed(keystroke);
        }
        p.measure.push_back(t[1]);
        p.baseline.push_back(t[0]);
    }
    std::fprintf(stderr, "  %d keystrokes each: median %.2f ms on vs %.2f ms off\n", keystrokes,
                 benchtable::median(p.measure) * 1e3, benchtable::median(p.baseline) * 1e3);
    p.ratio.push_back(benchtable::median(p.measure) / benchtable::median(p.baseline));
    MainWindowSeam::setKeepsDrafts(*mainWindow(), true);
    // What the timer then does once: the window's part (the form's texts
    // taken), then the writing thread's (encoded and written).
    const double handedOver = timed([] { MainWindowSeam::keepDraft(*mainWindow(), true, false); });
    const double written = timed([] { MainWindowSeam::keepDraft(*mainWindow(), false, true); });
    std::fprintf(stderr, "  the 10 MB form's draft: %.1f ms in the window, then %.1f ms more to disk\n",
                 handedOver * 1e3, written * 1e3);
    box->setPlainText(QString());
    return costRow("8. keystroke in 10MB, drafts on", "the same, drafts off", p, 1.05);
}

// The longest pause of the window while drafts are written against the same
// typing with drafts off: keys typed near the end of a 10 MB explanation, each
// followed by what the event loop has to do (the repaint, and with drafts on,
// the draft timer firing and the form handed over), for 2.5 s per block; the
// longest of these steps is the block's pause. The delay of a draft is cut to
// 250 ms, so each block with drafts on writes several while the typing goes
// on (each write takes the writer's thread longer than that).
benchtable::Row benchDrafting(int runs)
{
    std::fprintf(stderr, "drafting: longest pause typing in 10 MB, drafts on vs off\n");
    TextBox* box = explanationBox();
    box->setTextBytes(benchtext::japaneseText(10 * kMB));
    box->setFocus();
    box->moveCursor(QTextCursor::End);
    settle();
    const auto block = [box](bool on) {
        MainWindowSeam::setKeepsDrafts(*mainWindow(), on);
        MainWindowSeam::setDraftDelay(*mainWindow(), 250);
        settle();
        double longest = 0;
        QElapsedTimer total;
        total.start();
        while (total.elapsed() < 2500) {
            longest = std::max(
                longest, timed([box] {
                    QKeyEvent press(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
                    QKeyEvent release(QEvent::KeyRelease, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
                    QCoreApplication::sendEvent(box, &press);
                    QCoreApplication::sendEvent(box, &release);
                    box->viewport()->repaint();
                }));
            // The time between keys, in which the draft timer may fire.
            QElapsedTimer gap;
            gap.start();
            while (gap.elapsed() < 30)
                longest = std::max(longest,
                                   timed([] { QCoreApplication::processEvents(QEventLoop::AllEvents, 5); }));
        }
        if (on)
            MainWindowSeam::keepDraft(*mainWindow(), false, true);  // the last write ends outside the blocks
        return longest;
    };
    Pairs p;
    for (int i = 0; i < runs; ++i) {
        double t[2];
        for (int k = 0; k < 2; ++k) {
            const int on = (k + i) % 2;
            t[on] = block(on == 1);
        }
        p.measure.push_back(t[1]);
        p.baseline.push_back(t[0]);
        std::fprintf(stderr, "  pair %d: longest pause %.1f ms on vs %.1f ms off\n", i + 1, t[1] * 1e3,
                     t[0] * 1e3);
    }
    // A block's longest pause is one sample, so a slow spell of the machine
    // moves it far: the ratio is that of the medians over the blocks.
    p.ratio.push_back(benchtable::median(p.measure) / benchtable::median(p.baseline));
    MainWindowSeam::setKeepsDrafts(*mainWindow(), true);
    MainWindowSeam::setDraftDelay(*mainWindow(), 2000);
    box->setPlainText(QString());
    // A draft costs the window one copy of a changed box's text (about one
    // frame for 10 MB), against a keystroke's repaint of a few milliseconds.
    return costRow("9. longest pause typing 10MB, drafts on", "the same, drafts off", p, 3.0);
}

// ---- separate processes ------------------------------------------------------

long long monotonicNs()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<long long>(ts.tv_sec) * 1000000000LL + ts.tv_nsec;
}

struct Child {
    std::string out;
    long long startNs = 0;
};

Child runChild(const std::vector<std::string>& argv)
{
    int pipeFds[2];
    if (::pipe(pipeFds) != 0)
        die("pipe failed");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 1);
    posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
    std::vector<char*> args;
    for (const std::string& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    Child c;
    pid_t pid = 0;
    c.startNs = monotonicNs();
    if (posix_spawn(&pid, args[0], &actions, nullptr, args.data(), environ) != 0)
        die("cannot start " + argv[0]);
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipeFds[1]);
    char buf[256];
    ssize_t n;
    while ((n = ::read(pipeFds[0], buf, sizeof buf)) > 0)
        c.out.append(buf, std::size_t(n));
    ::close(pipeFds[0]);
    int status = 0;
    if (::waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        die(argv[0] + " failed");
    return c;
}

// Seconds from the start of the process to its first idle moment.
double startupOf(const char* program)
{
    const Child c = runChild({program});
    const long long idle = std::atoll(c.out.c_str());
    if (idle <= c.startNs)
        die(std::string(program) + " reported no idle moment");
    return double(idle - c.startNs) * 1e-9;
}

benchtable::Row benchStartup(int runs)
{
    std::fprintf(stderr, "startup: %d runs each, in turn\n", runs);
    const char* programs[] = {STARTUP_BUNZORA, STARTUP_PLAIN};
    for (int i = 0; i < 2; ++i)  // warm the file cache and the font cache
        for (const char* program : programs)
            startupOf(program);
    Pairs p;
    for (int i = 0; i < runs; ++i) {
        double t[2];
        for (int k = 0; k < 2; ++k) {  // the order swapped every other round
            const int which = (k + i) % 2;
            t[which] = startupOf(programs[which]);
        }
        p.measure.push_back(t[0]);
        p.baseline.push_back(t[1]);
        p.ratio.push_back(t[0] / t[1]);
        std::fprintf(stderr, "  pair %d: %.1f ms vs %.1f ms (%.2fx)\n", i + 1, t[0] * 1e3, t[1] * 1e3,
                     t[0] / t[1]);
    }
    return costRow("6. start-up to idle", "plain Qt, same controls", p, 1.1);
}

benchtable::Row benchMemory(const QString& self, const QString& dir)
{
    std::fprintf(stderr, "memory: peak resident size\n");
    const std::string bytes = benchtext::readmeText(10 * kMB);
    const QString file = dir + QStringLiteral("/memory.txt");
    const QString explanationFile = dir + QStringLiteral("/memory-explanation.txt");
    writeFile(file, bytes);
    writeFile(explanationFile, readme::read(bytes).explanation);
    Pairs p;
    for (int i = 0; i < 3; ++i) {
        // Each child reports its own peak: the kernel's figure for a child
        // started by posix_spawn also counts the parent's memory.
        const double m =
            std::atof(runChild({self.toStdString(), "--child-open", file.toStdString(), dir.toStdString()})
                          .out.c_str());
        const double b =
            std::atof(runChild({self.toStdString(), "--child-setplaintext", explanationFile.toStdString()})
                          .out.c_str());
        if (m <= 0 || b <= 0)
            die("a memory child reported no peak");
        p.measure.push_back(m);
        p.baseline.push_back(b);
        p.ratio.push_back(m / b);
    }
    benchtable::Row r = costRow("7. peak RSS, open 10MB readme", "setPlainText-only program", p, 1.5);
    r.bytes = true;
    return r;
}

// Prints the peak resident size of this process, in bytes.
void printPeak()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        die("cannot read /proc/self/status");
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:")) {
            std::printf("%lld\n", line.mid(6).trimmed().split(' ').value(0).toLongLong() * 1024);
            return;
        }
    }
    die("no VmHWM in /proc/self/status");
}

// The program's windows, then the open command on the file.
int childOpen(const QString& file, const QString& dir)
{
    Windows windows(dir);
    widgets::dialogseam::setNextAnswer(file);
    openAction()->trigger();
    settle();
    if (explanationBox()->document()->isEmpty())
        return 1;
    printPeak();
    return 0;
}

// One box in one window, filled with setPlainText: the explanation box's
// size, font and scroll bars (a scroll bar shown only as needed makes Qt lay
// out the whole text to decide, which costs 50 MB more on a 10 MB text).
int childSetPlainText(const QString& file)
{
    widgets::installFontSubstitutes();
    QPlainTextEdit box;
    box.resize(425, 121);
    box.setFont(widgets::pixelFont(widgets::msGothic(), 11));
    box.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    box.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    box.show();
    settle();
    QString text = bridge::sjisqt::decodeText(readFile(file));
    box.setPlainText(text);
    settle();
    if (box.document()->isEmpty())
        return 1;
    printPeak();
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() >= 4 && args[1] == QStringLiteral("--child-open"))
        return childOpen(args[2], args[3]);
    if (args.size() >= 3 && args[1] == QStringLiteral("--child-setplaintext"))
        return childSetPlainText(args[2]);

    int runs = 7, startupRuns = 25;
    QString only, dirArg;
    for (int i = 1; i + 1 < args.size(); i += 2) {
        if (args[i] == QStringLiteral("--runs"))
            runs = args[i + 1].toInt();
        else if (args[i] == QStringLiteral("--startup-runs"))
            startupRuns = args[i + 1].toInt();
        else if (args[i] == QStringLiteral("--only"))
            only = args[i + 1];
        else if (args[i] == QStringLiteral("--dir"))
            dirArg = args[i + 1];
        else
            die("unknown option " + args[i].toStdString());
    }
    if (runs < 1 || startupRuns < 1)
        die("--runs and --startup-runs need a positive number");
    QTemporaryDir temp(
        QDir(dirArg.isEmpty() ? QDir::currentPath() : dirArg).filePath(QStringLiteral("bench-XXXXXX")));
    if (!temp.isValid())
        die("cannot make a temporary folder");
    const QString dir = temp.path();
    auto wanted = [&](const char* name) { return only.isEmpty() || only == QLatin1String(name); };

    std::vector<benchtable::Row> rows;
    if (wanted("open") || wanted("create") || wanted("save") || wanted("typing") || wanted("drafting")) {
        Windows windows(dir);
        if (wanted("open"))
            rows.push_back(benchOpen(dir, runs));
        if (wanted("create"))
            rows.push_back(benchCreate(runs));
        if (wanted("save"))
            rows.push_back(benchSave(dir, runs));
        if (wanted("typing"))
            rows.push_back(benchTyping(runs));
        if (wanted("drafting"))
            rows.push_back(benchDrafting(runs));
    }
    if (wanted("startup"))
        rows.push_back(benchStartup(startupRuns));
    if (wanted("memory"))
        rows.push_back(benchMemory(QCoreApplication::applicationFilePath(), dir));
    benchtable::print(rows, false);
    return 0;
}
