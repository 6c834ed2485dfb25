// bunzora-cli against the real windows. For every file of the fuzz corpora
// (and readme texts composed from the compose corpus, and texts of random
// bytes): when the open command accepts it, read --json then
// compose --fields-json gives the bytes that open, create and save give in
// the windows; when it refuses it, read refuses it too, with the message the
// window's box shows.
#include "tests/cli/cli_run.h"
#include "tests/windows/fixture.h"

#include <QDirIterator>

#include <random>

namespace {

struct Case {
    QString name;
    std::string bytes;
};

// A compose corpus entry as the compose fuzzer reads it: nine values and the
// explanation split at 0x1E, with what a value cannot hold dropped; then the
// signature step and Compose, as the create command writes it.
std::string composedFrom(const std::string& input)
{
    readme::FieldValues values;
    std::size_t from = 0;
    for (std::size_t i = 0; i < values.size(); ++i) {
        const std::size_t to = std::min(input.find('\x1e', from), input.size());
        for (char c : input.substr(from, to - from))
            if (c != '\r' && c != '\n' && c != '\0')
                values[i] += c;
        from = std::min(to + 1, input.size());
    }
    std::string explanation;
    for (char c : input.substr(from))
        if (c != '\0')
            explanation += c;
    explanation.append(readme::signatureAppendix(explanation));
    return readme::compose(values, explanation);
}

// Nine values and explanation lines of random bytes (no CR, LF or NUL),
// weighted towards the bytes that lead or trail double-byte codes, so that
// bytes that are no character, lead bytes before a line break and the
// duplicate codes all turn up.
std::string randomReadme(std::mt19937& rng)
{
    std::uniform_int_distribution<int> length(0, 40), any(1, 255), kind(0, 3), lines(1, 6);
    auto randomLine = [&] {
        std::string s;
        for (int n = length(rng); n > 0; --n) {
            int b = kind(rng) == 0 ? 'a' + any(rng) % 26 : any(rng);
            if (b == '\r' || b == '\n')
                b = 0x81;
            s += char(b);
        }
        return s;
    };
    std::string text;
    for (int n = 1; n <= 9; ++n)
        text += label(n) + randomLine() + "a\r\n";
    text += kSep + "\r\n";
    for (int n = lines(rng); n > 0; --n)
        text += randomLine() + "\r\n";
    return text + kSig + "\r\n";
}

std::vector<Case> cases()
{
    std::vector<Case> all;
    QDirIterator it(QStringLiteral(CORPUS_DIR), QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString name = QDir(QStringLiteral(CORPUS_DIR)).relativeFilePath(path);
        const std::string bytes = WindowsFixture::bytesOf(path);
        all.push_back({name, bytes});
        if (name.startsWith(QStringLiteral("compose/")))
            all.push_back({name + QStringLiteral(" composed"), composedFrom(bytes)});
    }
    std::mt19937 rng(15);
    for (int i = 0; i < 30; ++i)
        all.push_back({QStringLiteral("random %1").arg(i), randomReadme(rng)});
    return all;
}

}  // namespace

class CliWindowsTest : public QObject {
    Q_OBJECT

    std::unique_ptr<WindowsFixture> fx;

private slots:
    void initTestCase()
    {
        fx = std::make_unique<WindowsFixture>();
        fx->start();
    }
    void cleanupTestCase() { fx.reset(); }

    void sameBytesAsTheWindows();
};

void CliWindowsTest::sameBytesAsTheWindows()
{
    int accepted = 0;
    int refused = 0;
    int n = 0;
    for (const Case& c : cases()) {
        const QString file = fx->path(QStringLiteral("in%1.txt").arg(n));
        const QString saved = fx->path(QStringLiteral("saved%1.txt").arg(n));
        const QString json = fx->path(QStringLiteral("f%1.json").arg(n));
        const QString composed = fx->path(QStringLiteral("composed%1.txt").arg(n));
        ++n;
        WindowsFixture::writeBytes(file, c.bytes);

        fx->boxes.clear();
        WindowsFixture::open(file);
        const CliRun read = runCli({QStringLiteral("read"), file, QStringLiteral("--json")});
        if (!fx->boxes.empty()) {
            // Refused: read refuses it too, with the box's message after
            // "bunzora-cli: FILE: " (where the box names the file on a line
            // of its own, the name starts the CLI's line instead).
            ++refused;
            QVERIFY2(read.exit >= 10 && read.exit <= 12, qPrintable(c.name));
            QString box = fx->boxes.front().text;
            if (box.startsWith(file + QStringLiteral("\n")))
                box.remove(0, file.size() + 1);
            QCOMPARE(read.err, QStringLiteral("bunzora-cli: %1: %2\n").arg(file, box));
            QCOMPARE(read.out, std::string());
            continue;
        }
        ++accepted;
        createButton()->click();
        WindowsFixture::save(saved);
        const std::string windows = WindowsFixture::bytesOf(saved);

        QVERIFY2(read.exit == 0, qPrintable(c.name + QStringLiteral(": ") + read.err));
        WindowsFixture::writeBytes(json, read.out);
        const CliRun compose = runCli({QStringLiteral("compose"), QStringLiteral("--fields-json"), json,
                                       QStringLiteral("-o"), composed});
        QVERIFY2(compose.exit == 0, qPrintable(c.name + QStringLiteral(": ") + compose.err));
        const std::string cli = WindowsFixture::bytesOf(composed);
        if (cli != windows)
            QFAIL(qPrintable(QStringLiteral("%1: the windows wrote %2 bytes, the command line %3")
                                 .arg(c.name)
                                 .arg(windows.size())
                                 .arg(cli.size())));
        QVERIFY(fx->boxes.empty());
    }
    qInfo("%d accepted, %d refused", accepted, refused);
    // The corpora hold both kinds; a change that made every file refused
    // would otherwise pass unseen.
    QVERIFY(accepted >= 30);
    QVERIFY(refused >= 5);
}

QTEST_MAIN(CliWindowsTest)
#include "cli_windows_test.moc"
