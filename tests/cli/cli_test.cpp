// bunzora-cli as a release script runs it: the real executable as a child
// process, real files in a temporary folder. The format's worked examples
// byte for byte, every bad input with its exit code and nothing written, the
// open command's refusals with their exit codes and messages, and check.
#include "bridge/sjisqt.h"
#include "readme/readme.h"
#include "tests/cli/cli_run.h"

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeZone>

#include <array>
#include <string>

using namespace std::string_literals;

namespace {

const std::string kSig(readme::kSignatureLine);
const std::string kSep(readme::kSeparatorLine);
// The signature line's bytes decoded to text, for building inputs that already end with the
// signature, and for matching what read prints, which is text rather than Shift-JIS bytes.
const QString kSigText = bridge::sjisqt::decode(kSig);
std::string label(int n)
{
    // Field numbers count from 1, so label(1) is the label of kFields[0] and label(9) that of
    // kFields[8]; a number outside 1 to 9 indexes outside the table.
    return std::string(readme::kFields[std::size_t(n - 1)].label);
}

// The field keys in field order, index 0 to 8, used as option names, JSON keys and the names read
// prints; index 1 is version.
const std::array<QString, 9> kKeys = {
    QStringLiteral("name"),       QStringLiteral("version"),     QStringLiteral("copyright"),
    QStringLiteral("purpose"),    QStringLiteral("environment"), QStringLiteral("updated"),
    QStringLiteral("extraction"), QStringLiteral("kind"),        QStringLiteral("development")};
// Nine values as text and as the bytes they are written as.
const std::array<QString, 9> kValues = {
    QStringLiteral("Tool"),         QStringLiteral("1.10"),          QStringLiteral("山田 太郎"),
    QStringLiteral("テキスト整形"), QStringLiteral("Windows 95/98"), QStringLiteral("2001/04/01"),
    QStringLiteral("LHA"),          QStringLiteral("フリーソフト"),  QStringLiteral("C++Builder 5")};

// The option of each field: its key, but --software-version for version
// (--version is the program's).
QString optionOf(std::size_t field)
{
    // The index is 0-based: 0 gives --name, 8 gives --development, and only 1 is renamed.
    return field == 1 ? QStringLiteral("--software-version") : QStringLiteral("--") + kKeys[field];
}

// Builds the 18 arguments that set all nine fields, option then value, in field order, for
// comparison with allHeaderLines().
QStringList allFieldOptions()
{
    QStringList args;
    for (std::size_t i = 0; i < 9; ++i)
        args << optionOf(i) << kValues[i];
    return args;
}
// The nine header lines compose is expected to write for kValues: each line is a field label, the
// value encoded to Shift-JIS and CR LF, in field order.
std::string allHeaderLines()
{
    std::string s;
    for (int n = 1; n <= 9; ++n)
        s += label(n) + bridge::sjisqt::encode(kValues[std::size_t(n - 1)]) + "\r\n";
    return s;
}

// Copies with the string's explicit length, so a value holding NUL bytes, such as "\0"s + kSig,
// keeps every byte past the first NUL.
QByteArray bytes(const std::string& s)
{
    return QByteArray(s.data(), qsizetype(s.size()));
}

// A file that cannot be opened reads as "(missing)", so it can never equal an expected content
// such as "old content" or an empty output.
std::string contentOf(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return "(missing)";
    return f.readAll().toStdString();
}

// Truncates any earlier content and verifies that every byte was written, so a short write shows
// up as a test failure.
void writeFile(const QString& path, const std::string& content)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(f.write(content.data(), qsizetype(content.size())), qsizetype(content.size()));
}

// Arguments may name files of the test folder as {name}.
QStringList inFolder(const QStringList& args, const QTemporaryDir& dir)
{
    // Only the first {…} pair in each argument is replaced, keeping the text around it; "{e.txt}"
    // becomes the file's full path in the temporary folder, and "{}" names the folder itself.
    QStringList out;
    for (QString a : args) {
        const qsizetype open = a.indexOf(QLatin1Char('{'));
        const qsizetype close = a.indexOf(QLatin1Char('}'));
        // An argument with no braces, or with "}" before "{", passes through unchanged.
        if (open >= 0 && close > open)
            a = a.left(open) + dir.filePath(a.mid(open + 1, close - open - 1)) + a.mid(close + 1);
        out << a;
    }
    return out;
}

using Files = QList<QPair<QString, QByteArray>>;

}  // namespace

// Each private slot is one Qt Test function; a slot with the suffix _data fills a table, and the
// slot of the same name without it runs once per row, reading the row with QFETCH.
class CliTest : public QObject {
    Q_OBJECT

private slots:
    void composeWritesTheFormat_data();
    void composeWritesTheFormat();
    void composeToday();
    void explanationReadInPieces_data();
    void explanationReadInPieces();
    void placesAcrossPieces_data();
    void placesAcrossPieces();
    void composeOutputReplacesTheFile();
    void composeWarnsAboutLongValues();
    void leftoverBackupsMakeOneWarning();
    void badInputWritesNothing_data();
    void badInputWritesNothing();
    void argumentThatIsNotUtf8();
    void readRefusals_data();
    void readRefusals();
    void readShowsValues();
    void unicodeReadmes();
    void readJsonThenCompose_data();
    void readJsonThenCompose();
    void check_data();
    void check();
    void usage_data();
    void usage();
    void standardStreams();
    void missingFileSameExitEverywhere();
    void badInputListedBriefly();
    void inputsTooLarge();
    void outOfMemoryIsAnExitCode();
    void fileNamesThatAreNotUtf8();
    void symbolicLinkLoop();
    void closedPipe();
    void controlCharactersShownEscaped();
    void composeFromExe();
    void composeFromExeWithoutVersion();
    void exeInfo();
    void exeInfoJson();
    void exeInfoRefusals();
};

// ---- compose ----------------------------------------------------------------

void CliTest::composeWritesTheFormat_data()
{
    // Each row gives compose arguments, files to create in the temporary folder, bytes for
    // standard input and the exact bytes expected on standard output.
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<Files>("files");
    QTest::addColumn<QByteArray>("input");  // standard input
    QTest::addColumn<QByteArray>("expected");

    // Compose ends every line it writes with CR LF, whatever breaks the input used.
    const std::string lf = "\r\n";
    // With an explanation that has no final line break, the output ends with the signature and no
    // CR LF after it; row (iii) shows that a final break in the input gives a CR LF after the
    // signature.
    QTest::newRow("(i) all nine fields, abc without a line break")
        << (allFieldOptions() << QStringLiteral("--explanation") << QStringLiteral("{e.txt}"))
        << Files{{QStringLiteral("e.txt"), "abc"}} << QByteArray()
        << bytes(allHeaderLines() + kSep + lf + "abc" + lf + lf + kSig);
    // Without an explanation, the separator is followed by one empty line, then the signature and
    // a CR LF; no other fields are written.
    QTest::newRow("(ii) only the name, no explanation")
        << QStringList{QStringLiteral("--name"), QStringLiteral("Tool")} << Files{} << QByteArray()
        << bytes(label(1) + "Tool" + lf + kSep + lf + lf + kSig + lf);
    QTest::newRow("(iii) no field, abc with an LF")
        << QStringList{QStringLiteral("--explanation"), QStringLiteral("{e.txt}")}
        << Files{{QStringLiteral("e.txt"), "abc\n"}} << QByteArray()
        << bytes(kSep + lf + "abc" + lf + lf + kSig + lf);
    // "-" reads the explanation from standard input; CR LF gives the same bytes as the LF of the
    // row above.
    QTest::newRow("(iii) the same with CR LF, from standard input")
        << QStringList{QStringLiteral("--explanation"), QStringLiteral("-")} << Files{}
        << QByteArray("abc\r\n") << bytes(kSep + lf + "abc" + lf + lf + kSig + lf);
    // An explanation that already ends with the signature gets no second one, and as it has no
    // final break, none is written after the signature.
    QTest::newRow("(iv) already signed: unchanged")
        << QStringList{QStringLiteral("--explanation"), QStringLiteral("{e.txt}")}
        << Files{{QStringLiteral("e.txt"), ("text\n\n" + kSigText).toUtf8()}} << QByteArray()
        << bytes(kSep + lf + "text" + lf + lf + kSig);
    QTest::newRow("signed, then one line break: unchanged")
        << QStringList{QStringLiteral("--explanation"), QStringLiteral("{e.txt}")}
        << Files{{QStringLiteral("e.txt"), (kSigText + QStringLiteral("\n")).toUtf8()}} << QByteArray()
        << bytes(kSep + lf + kSig + lf);
    // An empty line after the signature means the text no longer ends with it, so the signature is
    // appended again after one more empty line.
    QTest::newRow("signed, then an empty line: signed again")
        << QStringList{QStringLiteral("--explanation"), QStringLiteral("{e.txt}")}
        << Files{{QStringLiteral("e.txt"), (kSigText + QStringLiteral("\n\n")).toUtf8()}} << QByteArray()
        << bytes(kSep + lf + kSig + lf + lf + lf + kSig + lf);
    // The byte-order mark is dropped, and the lone CR between a and b becomes CR LF like any other
    // break.
    QTest::newRow("lone CR and a byte-order mark in the explanation")
        << QStringList{QStringLiteral("--explanation"), QStringLiteral("{e.txt}")}
        << Files{{QStringLiteral("e.txt"),
                  "\xEF\xBB\xBF"
                  "a\rb\r\n"}}
        << QByteArray() << bytes(kSep + lf + "a" + lf + "b" + lf + lf + kSig + lf);
    // Only an empty value leaves its header line out; two spaces are a value and are written as
    // they are.
    QTest::newRow("a field of spaces is a header line")
        << QStringList{QStringLiteral("--purpose"), QStringLiteral("  ")} << Files{} << QByteArray()
        << bytes(label(4) + "  " + lf + kSep + lf + lf + kSig + lf);
    QTest::newRow("wave dash and yen sign as Windows writes them")
        << QStringList{QStringLiteral("--name"), QStringLiteral("〜¥")} << Files{} << QByteArray()
        << bytes(label(1) + "\x81\x60\x5c" + lf + kSep + lf + lf + kSig + lf);
    QTest::newRow("ゔ as Windows writes it: ヴ")
        << QStringList{QStringLiteral("--name"), QStringLiteral("ゔ")} << Files{} << QByteArray()
        << bytes(label(1) + "\x83\x94" + lf + kSep + lf + lf + kSig + lf);
    // The emoji is one character in two UTF-16 units, yet it gives a single "?", as does é.
    QTest::newRow("--fit writes ? for each character without a code")
        << QStringList{QStringLiteral("--fit"), QStringLiteral("--name"), QStringLiteral("a😀b\u00e9")}
        << Files{} << QByteArray() << bytes(label(1) + "a?b?" + lf + kSep + lf + lf + kSig + lf);
    // "--software-version=2.0" is the option=value form; it overrides the JSON's "1.0", while name
    // and kind come from the file, and the explanation "x\ny" has no final break, so none follows
    // the signature.
    QTest::newRow("JSON values; an option wins over the file")
        << QStringList{QStringLiteral("--fields-json"), QStringLiteral("{f.json}"),
                       QStringLiteral("--software-version=2.0")}
        << Files{{QStringLiteral("f.json"),
                  R"({"name": "Tool", "version": "1.0", "kind": "\u30d5\u30ea\u30fc", "explanation": "x\ny"})"}}
        << QByteArray()
        << bytes(label(1) + "Tool" + lf + label(2) + "2.0" + lf + label(8) + "\x83\x74\x83\x8a\x81\x5b" + lf +
                 kSep + lf + "x" + lf + "y" + lf + lf + kSig);
    // The JSON's explanation is dropped entirely, not merged: the output holds only "abc".
    QTest::newRow("--explanation wins over the JSON explanation")
        << QStringList{QStringLiteral("--fields-json"), QStringLiteral("{f.json}"),
                       QStringLiteral("--explanation"), QStringLiteral("{e.txt}")}
        << Files{{QStringLiteral("f.json"), R"({"explanation": "from json"})"},
                 {QStringLiteral("e.txt"), "abc"}}
        << QByteArray() << bytes(kSep + lf + "abc" + lf + lf + kSig);
    // As the expected bytes show, U+F781 and U+F7FF are written as the single bytes 0x81 and 0xFF;
    // the word today is kept literally here, while the option form in composeToday becomes a date.
    QTest::newRow("\\uF7xx in JSON is the byte itself; \"today\" in JSON is text")
        << QStringList{QStringLiteral("--fields-json"), QStringLiteral("{f.json}")}
        << Files{{QStringLiteral("f.json"), R"({"name": "a\uf781\uf7ff", "updated": "today"})"}}
        << QByteArray()
        << bytes(label(1) + "a\x81\xff" + lf + label(6) + "today" + lf + kSep + lf + lf + kSig + lf);
}

// Writes the row's files, resolves {name} arguments to the temporary folder, feeds the row's input
// on standard input and requires exit 0 with the exact bytes.
void CliTest::composeWritesTheFormat()
{
    QFETCH(QStringList, args);
    QFETCH(Files, files);
    QFETCH(QByteArray, input);
    QFETCH(QByteArray, expected);
    QTemporaryDir dir;
    for (const auto& [name, content] : files)
        writeFile(dir.filePath(name), content.toStdString());
    const CliRun r = runCli(QStringList{QStringLiteral("compose")} + inFolder(args, dir), input);
    QCOMPARE(r.exit, 0);
    QCOMPARE(QByteArray::fromStdString(r.out), expected);
}

void CliTest::composeToday()
{
    // The date is taken both before and after the run, so a run that crosses midnight still
    // matches one of the two expected outputs.
    const QDate before = QDate::currentDate();
    const CliRun r =
        runCli({QStringLiteral("compose"), QStringLiteral("--updated"), QStringLiteral("today")});
    const QDate after = QDate::currentDate();
    QCOMPARE(r.exit, 0);
    auto expect = [](QDate d) {
        return label(6) + d.toString(QStringLiteral("yyyy/MM/dd")).toStdString() + "\r\n" + kSep +
            "\r\n\r\n" + kSig + "\r\n";
    };
    QVERIFY2(r.out == expect(before) || r.out == expect(after), r.out.c_str());
}

void CliTest::explanationReadInPieces_data()
{
    // Texts of many pieces (a piece is about 16 KB and ends after a line
    // break), from a file and from standard input.
    QTest::addColumn<QByteArray>("text");
    // 3000 lines in which each line whose number is a multiple of 3 ends with LF alone and the
    // others with CR LF, so both kinds fall inside every piece.
    std::string lines;
    for (int i = 0; i < 3000; ++i)
        lines += "■ 第" + std::to_string(i) + "行　テキスト ※【注意】" + (i % 3 ? "\r\n" : "\n");
    QTest::newRow("CR LF and LF") << bytes(lines);
    // A line longer than several pieces, between shorter ones.
    std::string longLine = "start\n";
    // 40000 "あ" are 120000 bytes of UTF-8 on one line, well over several 16 KB pieces, so no break
    // falls where a piece could end.
    for (int i = 0; i < 40000; ++i)
        longLine += "あ";
    QTest::newRow("a line longer than a piece") << bytes(longLine + "\nend");
    // Lone CRs, LF CR, line and paragraph separators, a CR at the very end.
    std::string breaks;
    for (int i = 0; i < 4000; ++i)
        breaks += "x\ry\n\rz\xE2\x80\xA8w\xE2\x80\xA9 ";
    // The lone CR at the very end gives a piece boundary nothing after it to pair with.
    QTest::newRow("lone CR, separators, CR at the end") << bytes(breaks + "\r");
    // A byte-order mark, and the signature already at the end.
    QTest::newRow("mark, signature at the end")
        << bytes("\xEF\xBB\xBF" + lines + bridge::sjisqt::decode(kSig).toStdString());
    // Characters cut by where a plain 64 KB read would stop.
    QTest::newRow("a character across 64 KB") << bytes(std::string(65535, 'a') + "\xE3\x81\x82\n");
}

void CliTest::explanationReadInPieces()
{
    // The explanation is converted a piece at a time; the text is what the
    // create command writes for the whole.
    QFETCH(QByteArray, text);
    // The expected bytes come from the same conversion functions used in-process on the whole text
    // at once: decode, drop one leading byte-order mark, encode, add the signature if needed,
    // compose with no fields.
    QString whole = QString::fromUtf8(text);
    if (whole.startsWith(QChar(0xFEFF)))
        whole.remove(0, 1);
    std::string explanation = bridge::sjisqt::encodeText(whole);
    explanation += readme::signatureAppendix(explanation);
    const std::string expected = readme::compose({}, explanation);

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("explanation.txt"));
    writeFile(path, text.toStdString());
    const CliRun fromFile = runCli({QStringLiteral("compose"), QStringLiteral("--explanation"), path});
    // No warning or message is allowed: a piece boundary must not make a valid text look broken.
    QCOMPARE(fromFile.err, QString());
    QCOMPARE(fromFile.exit, 0);
    QVERIFY(fromFile.out == expected);
    // The same bytes through standard input must give identical output, as standard input is read
    // in pieces too.
    const CliRun fromInput =
        runCli({QStringLiteral("compose"), QStringLiteral("--explanation"), QStringLiteral("-")}, text);
    QCOMPARE(fromInput.exit, 0);
    QVERIFY(fromInput.out == expected);
}

void CliTest::placesAcrossPieces_data()
{
    // A problem far into a long explanation is named by its line and column
    // in the whole text: lines counted across every piece before it.
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<int>("exit");
    QTest::addColumn<QString>("message");
    std::string before;
    for (int i = 0; i < 2999; ++i)
        before += "テキストの行です。\r\n";
    QTest::newRow("no code") << bytes(before + "ab😀\n") << 6
                             << QStringLiteral("line 3000, column 3: U+1F600 \"😀\" has no Shift-JIS code");
    QTest::newRow("NUL") << bytes(before + std::string("abc\0", 4)) << 6
                         << QStringLiteral("line 3000, column 4: U+0000 (NUL) would end the readme text");
    QTest::newRow("not UTF-8") << bytes(before + "ab\xFF\n") << 4
                               << QStringLiteral("not UTF-8 text: line 3000, column 3 (byte 0xff)");
    QTest::newRow("ends inside a character")
        << bytes(before + "ab\xE3\x81") << 4
        << QStringLiteral("not UTF-8 text: line 3000 ends inside a character");
    // U+2028 ends a line for the value checks, not for the UTF-8 places,
    // which count the bytes' own line breaks. The piece with the problem
    // holds separators too.
    std::string separated;
    for (int i = 0; i < 3000; ++i)
        separated += "テキスト\xE2\x80\xA8の行\n";
    QTest::newRow("no code after separators")
        << bytes(separated + "😀") << 6 << QStringLiteral("line 6001, column 1: U+1F600");
    QTest::newRow("not UTF-8 after separators")
        << bytes(separated + "\xC0") << 4
        << QStringLiteral("not UTF-8 text: line 3001, column 1 (byte 0xc0)");
}

void CliTest::placesAcrossPieces()
{
    QFETCH(QByteArray, text);
    QFETCH(int, exit);
    QFETCH(QString, message);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("explanation.txt"));
    writeFile(path, text.toStdString());
    const CliRun r = runCli({QStringLiteral("compose"), QStringLiteral("--explanation"), path});
    QCOMPARE(r.exit, exit);
    // Nothing may reach standard output when the explanation is refused.
    QCOMPARE(r.out, std::string());
    // Every message starts with the program name and the path as given, then the place in the
    // text.
    QVERIFY2(r.err.startsWith(QStringLiteral("bunzora-cli: ") + path + QStringLiteral(": ") + message),
             qPrintable(r.err));
    // A separator is a line break of the explanation, written as CR LF: no
    // character without a code.
    QVERIFY2(!r.err.contains(QStringLiteral("U+2028")), qPrintable(r.err));
}

void CliTest::composeOutputReplacesTheFile()
{
    // -o gives the bytes standard output would, in place of a longer file,
    // through a symbolic link that stays a link, with the file's mode kept.
    QTemporaryDir dir;
    // The target holds 5000 bytes, more than compose writes, so leftover old bytes at the end
    // would show in the comparison.
    const QString target = dir.filePath(QStringLiteral("Readme.txt"));
    const QString link = dir.filePath(QStringLiteral("link.txt"));
    writeFile(target, std::string(5000, 'x'));
    // Mode 0600: read and write for the owner, nothing for group or others.
    QVERIFY(QFile::setPermissions(target, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    QVERIFY(QFile::link(target, link));
    const QStringList args = allFieldOptions();
    const CliRun toStdout = runCli(QStringList{QStringLiteral("compose")} + args);
    const CliRun toFile = runCli(QStringList{QStringLiteral("compose"), QStringLiteral("-o"), link} + args);
    QCOMPARE(toFile.exit, 0);
    QCOMPARE(toFile.out, std::string());
    QCOMPARE(contentOf(target), toStdout.out);
    QVERIFY(QFileInfo(link).isSymLink());
    // Qt's User flags report what the current user may do, so they are masked out; what remains
    // must be the owner's read and write bits alone, with no group or other bits added.
    QCOMPARE(QFile::permissions(target) &
                 ~(QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ExeUser),
             QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

void CliTest::leftoverBackupsMakeOneWarning()
{
    // Backups that cut-short saves of the file left beside it are told in
    // one warning, however many: the first three named, the rest counted.
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("Readme.txt"));
    writeFile(target, "old");
    // 3000 backups named Readme.txt.<16 hex digits>.bak; the number is zero-padded to 16 hex
    // digits, so 255 becomes 00000000000000ff.
    for (int i = 0; i < 3000; ++i)
        writeFile(dir.filePath(QStringLiteral("Readme.txt.%1.bak").arg(i, 16, 16, QLatin1Char('0'))),
                  "older");
    const CliRun r =
        runCli(QStringList{QStringLiteral("compose"), QStringLiteral("-o"), target} + allFieldOptions());
    QCOMPARE(r.exit, 0);
    const QString first = dir.filePath(QStringLiteral("Readme.txt.0000000000000000.bak"));
    // All 3000 backups must fit in one line of standard error.
    QCOMPARE(r.err.count(u'\n'), 1);
    QVERIFY2(
        r.err.startsWith(QStringLiteral("bunzora-cli: %1: 3000 earlier saves of this file were cut short; "
                                        "copies of the content it had then are kept in \"%2\", ")
                             .arg(target, first)),
        qPrintable(r.err));
    // Three are named and the remaining 3000 − 3 = 2997 are counted.
    QVERIFY2(r.err.endsWith(QStringLiteral(" and 2997 more\n")), qPrintable(r.err));
}

void CliTest::composeWarnsAboutLongValues()
{
    // 24 full-width characters are 48 bytes: written whole, with a warning.
    const QString value(24, QChar(0x3042));
    const CliRun r = runCli({QStringLiteral("compose"), QStringLiteral("--kind"), value});
    QCOMPARE(r.exit, 0);
    QCOMPARE(r.out, label(8) + bridge::sjisqt::encode(value) + "\r\n" + kSep + "\r\n\r\n" + kSig + "\r\n");
    QCOMPARE(r.err,
             QStringLiteral("bunzora-cli: --kind: warning: 48 bytes in Shift-JIS, more than the 46 a field "
                            "takes when typed; it is written whole\n"));
    // 46 bytes exactly: no warning.
    const CliRun fits =
        runCli({QStringLiteral("compose"), QStringLiteral("--kind"), QString(23, QChar(0x3042))});
    QCOMPARE(fits.err, QString());
}

// ---- bad input: a clear error, nothing written -------------------------------

void CliTest::badInputWritesNothing_data()
{
    // Each row's arguments follow "compose"; exit codes in the rows are 3 for a file that cannot
    // be opened, 4 for text that is not UTF-8, 5 for JSON of the wrong shape, 6 for values that
    // cannot be written and 7 for output that cannot be created.
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<Files>("files");
    QTest::addColumn<int>("exit");
    QTest::addColumn<QStringList>("messages");  // each must be in standard error

    const QString json = QStringLiteral("--fields-json");
    const QString expl = QStringLiteral("--explanation");
    QTest::newRow("line break in an option")
        << QStringList{QStringLiteral("--name"), QStringLiteral("a\nb")} << Files{} << 6
        << QStringList{QStringLiteral("bunzora-cli: --name: line 1, column 2: a line break")};
    QTest::newRow("line break in a JSON value")
        << QStringList{json, QStringLiteral("{f.json}")}
        << Files{{QStringLiteral("f.json"), R"({"kind": "ab\r"})"}} << 6
        << QStringList{QStringLiteral("f.json: kind: line 1, column 3: a line break")};
    // U+F70A stands for the byte 0x0A, so it counts as a line break like a real one.
    QTest::newRow("escaped LF byte in a field") << QStringList{json, QStringLiteral("{f.json}")}
                                                << Files{{QStringLiteral("f.json"), R"({"kind": "\uf70a"})"}}
                                                << 6 << QStringList{QStringLiteral("a line break")};
    QTest::newRow("escaped lead byte that pairs with the next character")
        << QStringList{json, QStringLiteral("{f.json}")}
        << Files{{QStringLiteral("f.json"), R"({"name": "ab\uf781@"})"}} << 6
        << QStringList{
               QStringLiteral("f.json: name: line 1, column 3: U+F781 stands for the byte 0x81, which "
                              "reads back with the next byte (0x40) as U+3000")};
    QTest::newRow("escaped byte that is a character of its own, and an escaped LF")
        << QStringList{expl, QStringLiteral("{e.txt}")}
        << Files{{QStringLiteral("e.txt"), QByteArray("a\n\uF7A1\uF70A")}} << 6
        << QStringList{QStringLiteral("e.txt: line 2, column 1: U+F7A1 stands for the byte 0xA1, which reads "
                                      "back as U+FF61 \"｡\""),
                       QStringLiteral("e.txt: line 2, column 2: U+F70A stands for the byte 0x0A, which reads "
                                      "back as a line break")};
    // Problems from an option and from a file are reported in the same run, each with its own
    // place.
    QTest::newRow("characters without a code, each listed")
        << QStringList{QStringLiteral("--name"), QStringLiteral("a😀"), expl, QStringLiteral("{e.txt}")}
        << Files{{QStringLiteral("e.txt"), "ok\r\nab\xC3\xA9 \xE2\x82\xAC\n"}} << 6
        << QStringList{
               QStringLiteral("bunzora-cli: --name: line 1, column 2: U+1F600 \"😀\" has no Shift-JIS code"),
               QStringLiteral("e.txt: line 2, column 3: U+00E9 \"é\" has no Shift-JIS code"),
               QStringLiteral("e.txt: line 2, column 5: U+20AC \"€\" has no Shift-JIS code")};
    QTest::newRow("NUL in a JSON value")
        << QStringList{json, QStringLiteral("{f.json}")}
        << Files{{QStringLiteral("f.json"), R"({"explanation": "a\u0000"})"}} << 6
        << QStringList{QStringLiteral("line 1, column 2: U+0000 (NUL)")};
    // Every row checks that each listed text appears somewhere in standard error, so a row may
    // give only part of a message.
    QTest::newRow("explanation file missing")
        << QStringList{expl, QStringLiteral("{none.txt}")} << Files{} << 3
        << QStringList{QStringLiteral("none.txt: Cannot open file. The file does not exist.")};
    QTest::newRow("JSON file missing") << QStringList{json, QStringLiteral("{none.json}")} << Files{} << 3
                                       << QStringList{QStringLiteral("Cannot open file")};
    // "{}" resolves to the temporary folder itself.
    QTest::newRow("explanation is a folder") << QStringList{expl, QStringLiteral("{}")} << Files{} << 3
                                             << QStringList{QStringLiteral("It is a folder.")};
    QTest::newRow("explanation not UTF-8")
        << QStringList{expl, QStringLiteral("{e.txt}")} << Files{{QStringLiteral("e.txt"), "abc\n\x82\xa0x"}}
        << 4 << QStringList{QStringLiteral("e.txt: not UTF-8 text: line 2, column 1 (byte 0x82)")};
    QTest::newRow("explanation ends inside a character")
        << QStringList{expl, QStringLiteral("{e.txt}")} << Files{{QStringLiteral("e.txt"), "abc\xE3\x81"}}
        << 4 << QStringList{QStringLiteral("not UTF-8 text")};
    QTest::newRow("JSON not UTF-8") << QStringList{json, QStringLiteral("{f.json}")}
                                    << Files{{QStringLiteral("f.json"), "{\"name\": \"\xff\"}"}} << 4
                                    << QStringList{QStringLiteral("not UTF-8 text: line 1, column 11")};
    // Exit 5 covers JSON that parses wrongly or has the wrong shape, the wrong value type or an
    // unknown key.
    QTest::newRow("JSON malformed") << QStringList{json, QStringLiteral("{f.json}")}
                                    << Files{{QStringLiteral("f.json"), "{\"name\": }"}} << 5
                                    << QStringList{QStringLiteral("not JSON")};
    QTest::newRow("JSON not an object")
        << QStringList{json, QStringLiteral("{f.json}")} << Files{{QStringLiteral("f.json"), "[\"Tool\"]"}}
        << 5 << QStringList{QStringLiteral("the JSON is not an object")};
    QTest::newRow("JSON value not a string")
        << QStringList{json, QStringLiteral("{f.json}")}
        << Files{{QStringLiteral("f.json"), R"({"version": 1.0})"}} << 5
        << QStringList{QStringLiteral("the value of \"version\" is not a string")};
    QTest::newRow("JSON unknown key") << QStringList{json, QStringLiteral("{f.json}")}
                                      << Files{{QStringLiteral("f.json"), R"({"title": "x"})"}} << 5
                                      << QStringList{QStringLiteral("unknown key \"title\"")};
    QTest::newRow("output is a folder")
        << QStringList{QStringLiteral("--name"), QStringLiteral("x"), QStringLiteral("-o"),
                       QStringLiteral("{}")}
        << Files{} << 7 << QStringList{QStringLiteral(": Cannot create file. It is a folder.")};
    // "{no/Readme.txt}" names a file in a subfolder that does not exist, so the output cannot be
    // created.
    QTest::newRow("output in a missing folder")
        << QStringList{QStringLiteral("-o"), QStringLiteral("{no/Readme.txt}")} << Files{} << 7
        << QStringList{QStringLiteral("Cannot create file")};
}

void CliTest::badInputWritesNothing()
{
    QFETCH(QStringList, args);
    QFETCH(Files, files);
    QFETCH(int, exit);
    QFETCH(QStringList, messages);
    QTemporaryDir dir;
    for (const auto& [name, content] : files)
        writeFile(dir.filePath(name), content.toStdString());
    // Where -o is not the point, it names a file that must stay as it was.
    const QString old = dir.filePath(QStringLiteral("old.txt"));
    writeFile(old, "old content");
    QStringList all = QStringList{QStringLiteral("compose")} + inFolder(args, dir);
    // Only an argument that is exactly "-o" counts; the check runs on the row's arguments before
    // braces are resolved.
    if (!args.contains(QStringLiteral("-o")))
        all << QStringLiteral("-o") << old;
    const CliRun r = runCli(all);
    QCOMPARE(r.exit, exit);
    QCOMPARE(r.out, std::string());
    QCOMPARE(contentOf(old), "old content"s);
    for (const QString& m : messages)
        QVERIFY2(r.err.contains(m), qPrintable(QStringLiteral("missing \"%1\" in:\n%2").arg(m, r.err)));
    // Nothing but the old file and the inputs is left in the folder.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files).size(), files.size() + 1);
}

void CliTest::argumentThatIsNotUtf8()
{
    // The shell builds an argument holding the raw byte 0xFF (printf's octal 377) after "a", which
    // a QString argument could not carry; "$0" is the executable, given as the argument after the
    // script.
    QProcess p;
    p.start(QStringLiteral("/bin/sh"),
            {QStringLiteral("-c"), QStringLiteral("exec \"$0\" compose --name \"$(printf 'a\\377')\""),
             QStringLiteral(BUNZORA_CLI)});
    QVERIFY(p.waitForFinished(30000));
    QCOMPARE(p.exitCode(), 4);
    QCOMPARE(p.readAllStandardOutput(), QByteArray());
    QVERIFY(QString::fromUtf8(p.readAllStandardError())
                .contains(QStringLiteral("--name: not UTF-8 text: line 1, column 2")));
}

// ---- read --------------------------------------------------------------------

void CliTest::readRefusals_data()
{
    // Each row is one file content with its expected exit code and the whole expected standard
    // error line.
    QTest::addColumn<QByteArray>("content");  // empty with missing: no file
    QTest::addColumn<bool>("missing");
    QTest::addColumn<int>("exit");
    QTest::addColumn<QString>("message");  // %1 stands for the path

    // The open command's box texts, after "bunzora-cli: PATH: " (%1 is the
    // path): the path starts the line instead of standing in the text.
    const QString notSigned = QStringLiteral("bunzora-cli: %1: はBunzoraで作成されたものではありません。");
    const QString listIndex = QStringLiteral("bunzora-cli: %1: List index out of bounds (%2)");
    QTest::newRow("missing") << QByteArray() << true << 3
                             << QStringLiteral("bunzora-cli: %1: Cannot open file. The file does not exist.");
    // arg("%1", "-1") fills %2 with -1 and puts "%1" back in place of %1, so the path is
    // substituted later, once it is known.
    QTest::newRow("empty") << QByteArray() << false << 10 << listIndex.arg(QStringLiteral("%1"), "-1");
    QTest::newRow("line breaks only")
        << QByteArray("\r\n\n\r") << false << 10 << listIndex.arg(QStringLiteral("%1"), "-1");
    // The NUL comes first, so the file reads like an empty one and gets the same index -1.
    QTest::newRow("NUL first") << bytes("\0"s + kSig) << false << 10
                               << listIndex.arg(QStringLiteral("%1"), "-1");
    QTest::newRow("not signed") << QByteArray("abc\r\n") << false << 11 << notSigned;
    // A line holding only a space after the signature means the last line is not the signature.
    QTest::newRow("blank after the signature")
        << bytes(kSep + "\r\n" + kSig + " \r\n") << false << 11 << notSigned;
    QTest::newRow("UTF-8 signature") << (kSigText + QStringLiteral("\n")).toUtf8() << false << 11
                                     << notSigned;
    // Eight lines and the signature, with no separator, give index 10 and exit 12; the three-line
    // row below gives index 3.
    QTest::newRow("nine lines, no separator") << bytes("a\r\na\r\na\r\na\r\na\r\na\r\na\r\na\r\n"s + kSig)
                                              << false << 12 << listIndex.arg(QStringLiteral("%1"), "10");
    QTest::newRow("three lines") << bytes("x\r\n" + kSep + "\r\n" + kSig) << false << 12
                                 << listIndex.arg(QStringLiteral("%1"), "3");
}

void CliTest::readRefusals()
{
    QFETCH(QByteArray, content);
    QFETCH(bool, missing);
    QFETCH(int, exit);
    QFETCH(QString, message);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Readme.txt"));
    if (!missing)
        writeFile(path, content.toStdString());
    // The plain and the --json form of read must refuse the same way, with the message as the only
    // line of standard error.
    for (const QStringList& extra : {QStringList{}, QStringList{QStringLiteral("--json")}}) {
        const CliRun r = runCli(QStringList{QStringLiteral("read"), path} + extra);
        QCOMPARE(r.exit, exit);
        QCOMPARE(r.out, std::string());
        QCOMPARE(r.err, QString(message).replace(QStringLiteral("%1"), path) + QStringLiteral("\n"));
    }
    if (!missing) {
        // The same bytes on standard input: the same refusal and exit code.
        const CliRun r = runCli({QStringLiteral("read"), QStringLiteral("-")}, content);
        QCOMPARE(r.exit, exit);
        QCOMPARE(r.err,
                 QString(message).replace(QStringLiteral("%1"), QStringLiteral("standard input")) +
                     QStringLiteral("\n"));
    }
}

void CliTest::readShowsValues()
{
    // Example (i) read back, and a byte that is no Shift-JIS character.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Readme.txt"));
    // All nine header lines, an explanation whose last byte 0x81 has no byte after it on its line,
    // the signature and two CR LF after it.
    std::string text = allHeaderLines() + kSep + "\r\nabc\x81\r\n\r\n" + kSig + "\r\n\r\n";
    // Replaces the label and the four bytes of "Tool" at the start with the label and To"\, so the
    // name holds a quote and a backslash.
    text.replace(0, label(1).size() + 4, label(1) + "To\"\\");
    writeFile(path, text);

    const CliRun plain = runCli({QStringLiteral("read"), path});
    QCOMPARE(plain.exit, 0);
    // Plain output shows values as they are: the quote and backslash are not escaped.
    QString expected = QStringLiteral("name: To\"\\\n");
    for (std::size_t i = 1; i < 9; ++i)
        expected += kKeys[i] + QStringLiteral(": ") + kValues[i] + QStringLiteral("\n");
    // The stray byte 0x81 shows as the text \x81, and the expected text ends with the signature
    // line, without the empty lines that followed it in the file.
    expected += QStringLiteral("explanation:\nabc\\x81\n\n") + kSigText + QStringLiteral("\n");
    QCOMPARE(QString::fromUtf8(bytes(plain.out)), expected);

    const CliRun json = runCli({QStringLiteral("read"), path, QStringLiteral("--json")});
    QCOMPARE(json.exit, 0);
    QVERIFY2(json.out.find(R"("explanation": "abc\uf781\n\n)") != std::string::npos, json.out.c_str());
    const QJsonObject o = QJsonDocument::fromJson(bytes(json.out)).object();
    // Ten keys: the nine fields and the explanation.
    QCOMPARE(o.keys().size(), 10);
    QCOMPARE(o.value(QStringLiteral("name")).toString(), QStringLiteral("To\"\\"));
    QCOMPARE(o.value(QStringLiteral("copyright")).toString(), kValues[2]);
    QCOMPARE(o.value(QStringLiteral("explanation")).toString(),
             QStringLiteral("abc") + QChar(0xF781) + QStringLiteral("\n\n") + kSigText);
    // The keys in field order, one a line.
    QVERIFY(json.out.starts_with("{\n  \"name\": "));
}

void CliTest::readJsonThenCompose_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QByteArray>("expected");
    const std::string all = allHeaderLines() + kSep + "\r\n";
    // A file exactly as compose writes it must come back byte for byte through read --json and
    // compose --fields-json.
    QTest::newRow("example (i)") << bytes(all + "abc\r\n\r\n" + kSig) << bytes(all + "abc\r\n\r\n" + kSig);
    // Empty header lines read as empty values, which Compose leaves out.
    QTest::newRow("LF breaks and empty lines after the signature")
        << bytes(label(1) + "a\n" + std::string(10, '\n') + kSig + "\n\n\n")
        << bytes(label(1) + "a\r\n" + kSep + "\r\n\r\n" + kSig);
    // Bytes that are no character, a lead byte before a line break, an
    // NEC-selected IBM code (ED 40) that comes back as its preferred code.
    QTest::newRow("odd bytes") << bytes(all + "\x80\xa0\xfd\xfe\xff\x81\r\n\x81 \x1a\x7f\t\xed\x40\r\n" +
                                        kSig)
                               << bytes(all + "\x80\xa0\xfd\xfe\xff\x81\r\n\x81 \x1a\x7f\t\xfa\x5c\r\n" +
                                        kSig);
}

// Reads the file to JSON, saves that JSON unchanged and composes from it; the result must equal
// the row's expected bytes.
void CliTest::readJsonThenCompose()
{
    QFETCH(QByteArray, file);
    QFETCH(QByteArray, expected);
    QTemporaryDir dir;
    const QString in = dir.filePath(QStringLiteral("in.txt"));
    const QString json = dir.filePath(QStringLiteral("f.json"));
    writeFile(in, file.toStdString());
    const CliRun r = runCli({QStringLiteral("read"), in, QStringLiteral("--json")});
    QCOMPARE(r.exit, 0);
    writeFile(json, r.out);
    const CliRun c = runCli({QStringLiteral("compose"), QStringLiteral("--fields-json"), json});
    QCOMPARE(c.exit, 0);
    QCOMPARE(QByteArray::fromStdString(c.out), expected);
}

// ---- check -------------------------------------------------------------------

void CliTest::check_data()
{
    // Each finding is a line of standard output after the path; exit 0 comes with no output at
    // all, exit 1 with at least one finding.
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<int>("exit");
    QTest::addColumn<QStringList>("findings");  // lines of standard output, after "PATH"

    const std::string all = allHeaderLines() + kSep + "\r\n";
    QTest::newRow("as compose writes it") << bytes(all + "abc\r\n\r\n" + kSig) << 0 << QStringList{};
    QTest::newRow("with one line break at the end") << bytes(all + kSig + "\r\n") << 0 << QStringList{};
    QTest::newRow("example (ii)") << bytes(label(1) + "Tool\r\n" + kSep + "\r\n\r\n" + kSig + "\r\n") << 0
                                  << QStringList{};
    // The open command's refusal is listed first, without a line number, then the finding with its
    // line, ":1:".
    QTest::newRow("the open command refuses it")
        << bytes("x\r\n" + kSep + "\r\n" + kSig) << 1
        << QStringList{QStringLiteral(": List index out of bounds (3)"),
                       QStringLiteral(":1: not a header line: it does not "
                                      "start with a field's label")};
    QTest::newRow("not signed") << bytes(all + "abc\r\n") << 1
                                << QStringList{QStringLiteral(": はBunzoraで作成されたものではありません。")};
    QTest::newRow("empty") << QByteArray() << 1
                           << QStringList{QStringLiteral(": List index out of bounds (-1)")};
    std::string swapped = all;
    // Together with the next line this swaps the first two labels; the offset counts the first
    // line as the name label, the four bytes of "Tool" and CR LF.
    swapped.replace(0, label(1).size(), label(2));
    swapped.replace(label(1).size() + 4 + 2, label(2).size(), label(1));
    QTest::newRow("header lines out of order")
        << bytes(swapped + kSig) << 1
        << QStringList{
               QStringLiteral(":2: the header line of name comes after that of version: not in field order")};
    QTest::newRow("LF line breaks") << bytes(all.substr(0, all.size() - 2) + "\nabc\n" + kSig) << 1
                                    << QStringList{QStringLiteral(
                                           ":10: 2 line(s) end with a lone CR or LF, not CR LF")};
    QTest::newRow("empty lines after the signature")
        << bytes(all + kSig + "\r\n\r\n\r\n") << 1
        << QStringList{
               QStringLiteral(":12: 2 empty line(s) after the signature line, which Compose writes last")};
    QTest::newRow("no separator") << bytes(allHeaderLines() + "abc\r\n" + kSig) << 1
                                  << QStringList{
                                         QStringLiteral(": no separator line (64 \"-\") after at most nine "
                                                        "header lines")};
    QTest::newRow("a label without a value; a line that is no header")
        << bytes(label(1) + "\r\n" + "x\r\n" + allHeaderLines().substr(2 * (label(1).size() + 6)) + kSep +
                 "\r\n" + kSig)
        << 1
        << QStringList{
               QStringLiteral(":1: the header line of name has no value: Compose writes no line for an empty "
                              "value"),
               QStringLiteral(":2: not a header line: it does not start with a field's label")};
    // Byte positions count from 1: the header lines and separator, the signature and CR LF are
    // all.size() + kSig.size() + 2 bytes, so the NUL is byte all.size() + kSig.size() + 3.
    QTest::newRow("NUL") << bytes(all + kSig + "\r\n\0x"s) << 1
                         << QStringList{
                                QStringLiteral(": byte %1 is NUL: the open command ignores it and everything "
                                               "after it")
                                    .arg(all.size() + kSig.size() + 3)};
}

void CliTest::check()
{
    // Each expected finding is prefixed with the path and joined with LF plus a final LF; no
    // findings means empty output.
    QFETCH(QByteArray, file);
    QFETCH(int, exit);
    QFETCH(QStringList, findings);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Readme.txt"));
    writeFile(path, file.toStdString());
    const CliRun r = runCli({QStringLiteral("check"), path});
    QCOMPARE(r.exit, exit);
    QStringList expected;
    for (const QString& f : findings)
        expected << path + f;
    QCOMPARE(QString::fromUtf8(bytes(r.out)), expected.isEmpty() ? QString() : expected.join(u'\n') + u'\n');
}

// ---- usage -------------------------------------------------------------------

void CliTest::usage_data()
{
    // Rows with exit 0 look for the text in standard output; the others require it in the one-line
    // error.
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("exit");
    QTest::addColumn<QString>("text");  // in standard output (exit 0) or in the error's one line
    QTest::newRow("no command") << QStringList{} << 2 << QStringLiteral("no command given");
    QTest::newRow("unknown command") << QStringList{QStringLiteral("make")} << 2
                                     << QStringLiteral("unknown command make");
    QTest::newRow("unknown option") << QStringList{QStringLiteral("compose"), QStringLiteral("--title"),
                                                   QStringLiteral("x")}
                                    << 2 << QStringLiteral("unknown option --title for compose");
    QTest::newRow("--version is the program's, not the field's")
        << QStringList{QStringLiteral("compose"), QStringLiteral("--version"), QStringLiteral("1.0")} << 2
        << QStringLiteral("the version field is --software-version");
    QTest::newRow("option without its value")
        << QStringList{QStringLiteral("compose"), QStringLiteral("--name")} << 2
        << QStringLiteral("--name needs a value");
    QTest::newRow("read without a file") << QStringList{QStringLiteral("read"), QStringLiteral("--json")} << 2
                                         << QStringLiteral("read needs a FILE");
    QTest::newRow("check with two files")
        << QStringList{QStringLiteral("check"), QStringLiteral("a"), QStringLiteral("b")} << 2
        << QStringLiteral("unexpected argument b for check");
    QTest::newRow("help") << QStringList{QStringLiteral("--help")} << 0 << QStringLiteral("compose");
    QTest::newRow("exe-info without a file")
        << QStringList{QStringLiteral("exe-info")} << 2 << QStringLiteral("exe-info needs a FILE");
    // Every command has its own --help, whose text names the command after the program name.
    for (const char* command : {"compose", "read", "check", "exe-info"})
        QTest::newRow(qPrintable(QStringLiteral("%1 --help").arg(QLatin1String(command))))
            << QStringList{QLatin1String(command), QStringLiteral("--help")} << 0
            << QStringLiteral("bunzora-cli %1 ").arg(QLatin1String(command));
    // Only the start is fixed, so any version beginning with "1." passes.
    QTest::newRow("version") << QStringList{QStringLiteral("--version")} << 0
                             << QStringLiteral("bunzora-cli 1.");
}

void CliTest::usage()
{
    QFETCH(QStringList, args);
    QFETCH(int, exit);
    QFETCH(QString, text);
    const CliRun r = runCli(args);
    QCOMPARE(r.exit, exit);
    if (exit == 0) {
        const QString out = QString::fromUtf8(bytes(r.out));
        QVERIFY2(out.contains(text), qPrintable(out));
        // Each --help text mentions the manual page bunzora-cli(1) and ends with the same closing
        // sentence.
        if (args.last() == QStringLiteral("--help"))
            QVERIFY2(out.trimmed().endsWith(QStringLiteral("keys, messages and exit codes.")) &&
                         out.contains(QStringLiteral("bunzora-cli(1)")),
                     qPrintable(out));
        return;
    }
    // One line saying what is wrong, and where to look.
    const QStringList lines = r.err.split(u'\n');
    QCOMPARE(lines.size(), 3);
    QVERIFY2(lines[0].startsWith(QStringLiteral("bunzora-cli: ")) && lines[0].contains(text),
             qPrintable(r.err));
    QCOMPARE(lines[1], QStringLiteral("Try 'bunzora-cli --help'."));
    QCOMPARE(r.out, std::string());
}

// ---- standard streams, files and hostile input --------------------------------

void CliTest::standardStreams()
{
    // JSON in on standard input, the readme out on standard output (-o -),
    // then read - and check - on those bytes.
    const QByteArray json = R"({"name": "Tool", "explanation": "abc"})";
    // "-o -" sends the readme to standard output; the JSON explanation "abc" has no final break,
    // so none follows the signature.
    const CliRun composed = runCli({QStringLiteral("compose"), QStringLiteral("--fields-json"),
                                    QStringLiteral("-"), QStringLiteral("-o"), QStringLiteral("-")},
                                   json);
    QCOMPARE(composed.exit, 0);
    QCOMPARE(composed.out, label(1) + "Tool\r\n" + kSep + "\r\nabc\r\n\r\n" + kSig);
    const CliRun read =
        runCli({QStringLiteral("read"), QStringLiteral("-"), QStringLiteral("--json")}, bytes(composed.out));
    QCOMPARE(read.exit, 0);
    QVERIFY2(read.out.starts_with("{\n  \"name\": \"Tool\",\n"), read.out.c_str());
    // check on standard input gives exit 0 for the same bytes, and its findings on bad input name
    // "standard input" in place of a path.
    QCOMPARE(runCli({QStringLiteral("check"), QStringLiteral("-")}, bytes(composed.out)).exit, 0);
    const CliRun bad = runCli({QStringLiteral("check"), QStringLiteral("-")}, "abc\n");
    QCOMPARE(bad.exit, 1);
    QVERIFY2(bad.out.starts_with("standard input: "), bad.out.c_str());

    // Standard input is read once.
    const CliRun twice = runCli({QStringLiteral("compose"), QStringLiteral("--fields-json"),
                                 QStringLiteral("-"), QStringLiteral("--explanation"), QStringLiteral("-")},
                                json);
    QCOMPARE(twice.exit, 2);
}

void CliTest::missingFileSameExitEverywhere()
{
    QTemporaryDir dir;
    const QString missing = dir.filePath(QStringLiteral("none.txt"));
    const QString message =
        QStringLiteral("bunzora-cli: %1: Cannot open file. The file does not exist.\n").arg(missing);
    // Each of the six ways of naming an input file reports a missing one with exit 3, the same
    // single message and no output.
    for (const QStringList& args :
         {QStringList{QStringLiteral("compose"), QStringLiteral("--explanation"), missing},
          QStringList{QStringLiteral("compose"), QStringLiteral("--fields-json"), missing},
          QStringList{QStringLiteral("read"), missing}, QStringList{QStringLiteral("check"), missing},
          QStringList{QStringLiteral("exe-info"), missing},
          QStringList{QStringLiteral("compose"), QStringLiteral("--from-exe"), missing}}) {
        const CliRun r = runCli(args);
        QCOMPARE(r.exit, 3);
        QCOMPARE(r.err, message);
        QCOMPARE(r.out, std::string());
    }
}

void CliTest::badInputListedBriefly()
{
    // A megabyte of NULs: twenty lines, then the count of the rest.
    const CliRun r = runCli({QStringLiteral("compose"), QStringLiteral("--explanation"), QStringLiteral("-")},
                            QByteArray(1 << 20, '\0'));
    QCOMPARE(r.exit, 6);
    QCOMPARE(r.out, std::string());
    const QStringList lines = r.err.split(u'\n', Qt::SkipEmptyParts);
    // Twenty problems are listed, and one more line gives the rest: 1048576 − 20 = 1048556.
    QCOMPARE(lines.size(), 21);
    QCOMPARE(lines[0],
             QStringLiteral("bunzora-cli: standard input: line 1, column 1: U+0000 (NUL) would end the "
                            "readme text where it is read"));
    QCOMPARE(lines[20], QStringLiteral("bunzora-cli: and %1 more problem(s) not listed").arg((1 << 20) - 20));
}

void CliTest::inputsTooLarge()
{
    // Over 64 MiB: refused before it is read (a sparse file costs no disk),
    // or once that much has come from standard input.
    QTemporaryDir dir;
    const QString big = dir.filePath(QStringLiteral("big.txt"));
    {
        QFile f(big);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // 64 << 20 is 67108864, so the file is one byte over 64 MiB; the shell command below sends
        // the same 67108865 bytes.
        QVERIFY(f.resize((qint64(64) << 20) + 1));
    }
    const QString message =
        QStringLiteral("bunzora-cli: %1: larger than 64 MiB, the most bunzora-cli reads\n");
    for (const QStringList& args :
         {QStringList{QStringLiteral("read"), big},
          QStringList{QStringLiteral("compose"), QStringLiteral("--explanation"), big}}) {
        const CliRun r = runCli(args);
        QCOMPARE(r.exit, 8);
        QCOMPARE(r.err, message.arg(big));
    }
    QProcess p;
    // A shell pipeline's exit status is its last command's, here the program's.
    p.start(QStringLiteral("/bin/sh"),
            {QStringLiteral("-c"), QStringLiteral("head -c 67108865 /dev/zero | \"$0\" check -"),
             QStringLiteral(BUNZORA_CLI)});
    QVERIFY(p.waitForFinished(60000));
    QCOMPARE(p.exitCode(), 8);
    QCOMPARE(QString::fromUtf8(p.readAllStandardError()), message.arg(QStringLiteral("standard input")));
}

void CliTest::outOfMemoryIsAnExitCode()
{
#if defined(BUNZORA_SANITIZE)
    QSKIP("the sanitizers reserve more address space than the limit this test sets");
#endif
    // 60 MB of text with the address space limited to 250 MB: the file is read, and then
    // the system gives no more memory, and the program says so with its exit code.
    QTemporaryDir dir;
    const QString text = dir.filePath(QStringLiteral("e.txt"));
    // 60 << 20 is 62914560 bytes; ulimit -v counts kilobytes, so the shell and the program it
    // replaces by exec have about 250 MB of address space.
    writeFile(text, std::string(60 << 20, 'a'));
    QProcess p;
    p.start(QStringLiteral("/bin/sh"),
            {QStringLiteral("-c"),
             QStringLiteral("ulimit -v 250000; exec \"$0\" compose --explanation \"$1\""),
             QStringLiteral(BUNZORA_CLI), text});
    QVERIFY(p.waitForFinished(60000));
    // A normal exit with code 9 shows the program caught the failed allocation instead of being
    // ended by a signal.
    QCOMPARE(p.exitStatus(), QProcess::NormalExit);
    QCOMPARE(p.exitCode(), 9);
    QCOMPARE(QString::fromUtf8(p.readAllStandardError()), QStringLiteral("bunzora-cli: out of memory\n"));
}

void CliTest::fileNamesThatAreNotUtf8()
{
    // A Shift-JIS name (83 41 is ア) works in compose -o, read and check, and
    // messages show its bytes that are not UTF-8 as \xNN.
    QTemporaryDir dir;
    QProcess p;
    p.setWorkingDirectory(dir.path());
    // The commands run only while each succeeds: compose, check and the first read must pass, and
    // the last read of a name that does not exist sets exit 3.
    p.start(QStringLiteral("/bin/sh"),
            {QStringLiteral("-c"),
             QStringLiteral(
                 "n=$(printf '\\203A.txt'); \"$0\" compose --name Tool -o \"$n\" && \"$0\" check \"$n\" && "
                 "\"$0\" read \"$n\" && \"$0\" read \"$(printf 'x\\203')\""),
             QStringLiteral(BUNZORA_CLI)});
    QVERIFY(p.waitForFinished(30000));
    QCOMPARE(p.exitCode(), 3);
    QVERIFY(p.readAllStandardOutput().startsWith("name: Tool\n"));
    QCOMPARE(QString::fromUtf8(p.readAllStandardError()),
             QStringLiteral("bunzora-cli: x\\x83: Cannot open file. The file does not exist.\n"));
}

void CliTest::symbolicLinkLoop()
{
    QTemporaryDir dir;
    const QString loop = dir.filePath(QStringLiteral("loop.txt"));
    // The link points to itself, so opening it fails with the system's too-many-links error.
    QVERIFY(QFile::link(loop, loop));
    for (const QString& command : {QStringLiteral("read"), QStringLiteral("check")}) {
        const CliRun r = runCli({command, loop});
        QCOMPARE(r.exit, 3);
        QCOMPARE(r.err,
                 QStringLiteral("bunzora-cli: %1: Cannot open file. Too many levels of symbolic links.\n")
                     .arg(loop));
    }
}

void CliTest::closedPipe()
{
    // More output than a pipe holds, into a pipe whose reader has gone: a
    // write error with its exit code, not death by a signal.
    QTemporaryDir dir;
    const QString text = dir.filePath(QStringLiteral("e.txt"));
    // One megabyte of explanation is more than a pipe's buffer holds, so the program is still
    // writing when true has exited.
    writeFile(text, std::string(1 << 20, 'a'));
    QProcess p;
    // bash is needed for PIPESTATUS, which gives the program's exit status instead of that of
    // true.
    p.start(QStringLiteral("/bin/bash"),
            {QStringLiteral("-c"),
             QStringLiteral("\"$0\" compose --explanation \"$1\" | true; exit ${PIPESTATUS[0]}"),
             QStringLiteral(BUNZORA_CLI), text});
    QVERIFY(p.waitForFinished(30000));
    QCOMPARE(p.exitCode(), 7);
    QCOMPARE(QString::fromUtf8(p.readAllStandardError()),
             QStringLiteral("bunzora-cli: standard output: Write error. Broken pipe.\n"));
}

void CliTest::unicodeReadmes()
{
    // A readme saved as UTF-8 or UTF-16 (with its mark): read and check name
    // the encoding; read --from-unicode reads it; a Shift-JIS readme reads the
    // same with the option.
    QTemporaryDir dir;
    // The same readme as text: a name line with 漢字, the separator, "abc", an empty line and the
    // signature.
    const QString text = bridge::sjisqt::decode(label(1)) + QStringLiteral("漢字\r\n") +
        bridge::sjisqt::decode(kSep) + QStringLiteral("\r\nabc\r\n\r\n") + kSigText;
    QByteArray utf16 = QByteArrayLiteral("\xFF\xFE");
    // UTF-16LE after the FF FE mark: low byte, then high byte of each UTF-16 unit.
    for (const QChar c : text) {
        utf16.append(char(c.unicode() & 0xFF));
        utf16.append(char(c.unicode() >> 8));
    }
    const struct {
        const char* what;
        QByteArray bytes;
        QString encoding;
    } cases[] = {
        {"UTF-8", text.toUtf8(), QStringLiteral("UTF-8")},
        {"UTF-8 with a mark", QByteArrayLiteral("\xEF\xBB\xBF") + text.toUtf8(),
         QStringLiteral("UTF-8 (BOM)")},
        {"UTF-16LE", utf16, QStringLiteral("UTF-16LE")},
        {"Shift-JIS", bytes(bridge::sjisqt::encode(text)), QString()},
    };
    for (const auto& c : cases) {
        const QString path = dir.filePath(QStringLiteral("Readme.txt"));
        writeFile(path, c.bytes.toStdString());
        const CliRun converted = runCli({QStringLiteral("read"), QStringLiteral("--from-unicode"), path});
        QVERIFY2(converted.exit == 0, c.what);
        QVERIFY2(QString::fromUtf8(bytes(converted.out)).startsWith(QStringLiteral("name: 漢字\n")), c.what);
        // The Shift-JIS case has no encoding to name; it only shows that --from-unicode also reads
        // a plain readme.
        if (c.encoding.isEmpty())
            continue;
        const QString note = path + QStringLiteral(": the text is ") + c.encoding +
            QStringLiteral(", not Shift-JIS; it reads as a readme once converted: "
                           "\"bunzora-cli read --from-unicode\" reads it\n");
        const CliRun plain = runCli({QStringLiteral("read"), path});
        // Without --from-unicode read refuses with exit 11, like an unsigned file, and check
        // reports the same note as a finding.
        QCOMPARE(plain.exit, 11);
        QVERIFY2(plain.err.endsWith(note), qPrintable(plain.err));
        const CliRun check = runCli({QStringLiteral("check"), path});
        QCOMPARE(check.exit, 1);
        QVERIFY2(QString::fromUtf8(bytes(check.out)).endsWith(note), check.out.c_str());
    }
}

void CliTest::controlCharactersShownEscaped()
{
    // A name with an escape sequence that would set a terminal's title: the
    // message shows its control characters as \x1b and \x07.
    QTemporaryDir dir;
    // The name holds ESC ] 0 ; … BEL, a sequence a terminal would act on if printed raw.
    const QString name = dir.filePath(QStringLiteral("a\x1b]0;owned\x07"
                                                     "b.txt"));
    const CliRun missing = runCli({QStringLiteral("read"), name});
    QCOMPARE(missing.exit, 3);
    QCOMPARE(missing.err,
             QStringLiteral("bunzora-cli: %1/a\\x1b]0;owned\\x07b.txt: Cannot open file. The file "
                            "does not exist.\n")
                 .arg(dir.path()));
    // check's findings name the file the same way.
    const QString bad = dir.filePath(QStringLiteral("c\x1b[2Jd.txt"));
    writeFile(bad, "not a readme\r\n");
    const CliRun checked = runCli({QStringLiteral("check"), bad});
    QVERIFY(checked.out.find("c\\x1b[2Jd.txt") != std::string::npos);
    // No raw ESC byte may appear anywhere in check's output.
    QVERIFY(checked.out.find('\x1b') == std::string::npos);

    // A readme whose explanation holds an escape sequence and a C1 control:
    // into a pipe and as JSON it goes as it is; on a terminal it is shown.
    const QString path = dir.filePath(QStringLiteral("Readme.txt"));
    // The explanation holds ESC [ 3 1 m and a tab; the file ends with the signature and two CR LF.
    writeFile(path, allHeaderLines() + kSep + "\r\nred\x1b[31m text\tend\r\n\r\n" + kSig + "\r\n\r\n");
    const CliRun piped = runCli({QStringLiteral("read"), path});
    QCOMPARE(piped.exit, 0);
    // Into a pipe the explanation is written unchanged, ESC included.
    QVERIFY(piped.out.find("red\x1b[31m text\tend\n") != std::string::npos);
    const CliRun json = runCli({QStringLiteral("read"), path, QStringLiteral("--json")});
    QVERIFY(json.out.find(R"(red\u001b[31m text\tend)") != std::string::npos);

    // script(1) runs the command on a pseudo-terminal: -q keeps it quiet, -e returns the command's
    // exit status, -c gives the command, and /dev/null takes the typescript.
    if (QStandardPaths::findExecutable(QStringLiteral("script")).isEmpty())
        QSKIP("no script(1) to give the program a terminal");
    QProcess p;
    p.start(QStringLiteral("script"),
            {QStringLiteral("-qec"), QStringLiteral("'%1' read '%2'").arg(QStringLiteral(BUNZORA_CLI), path),
             QStringLiteral("/dev/null")});
    QVERIFY(p.waitForFinished(30000));
    const QByteArray shown = p.readAllStandardOutput();
    // On a terminal ESC is shown as \x1b while the tab stays a tab.
    QVERIFY2(shown.contains("red\\x1b[31m text\tend"), shown.constData());
    QVERIFY(!shown.contains('\x1b'));
    QVERIFY(shown.startsWith("name: "));
}

QTEST_GUILESS_MAIN(CliTest)
// ---- Windows executables (tests/exeinfo/samples) --------------------------------

namespace {

// SAMPLES_DIR is a string literal joined at compile time with "/", then the file name is added.
QString sample(const char* name)
{
    return QStringLiteral(SAMPLES_DIR "/") + QLatin1String(name);
}

// Skips the test when the sample executable was not built; every use sits at the top of a test
// function.
#define SAMPLE_OR_SKIP(name)                                                                                 \
    if (!QFile::exists(sample(name)))                                                                        \
        QSKIP(name " was not made: MinGW-w64 for it is missing (scripts/install-deps.sh --test)");

// yyyy/mm/dd of the link time in Japan's time, as the test runs (TZ=JST-9).
QString linkDate(const QString& path)
{
    // exe-info --json gives the link time as seconds since 1970 in timeStamp; the date is taken at
    // a fixed UTC+9 offset, so 54000 (15:00 UTC on 1970/01/01) gives 1970/01/02.
    const CliRun r = runCli({QStringLiteral("exe-info"), QStringLiteral("--json"), path});
    const QJsonObject o = QJsonDocument::fromJson(bytes(r.out)).object();
    return QDateTime::fromSecsSinceEpoch(qint64(o.value(QStringLiteral("timeStamp")).toDouble()),
                                         QTimeZone(9 * 3600))
        .toString(QStringLiteral("yyyy/MM/dd"));
}

}  // namespace

void CliTest::composeFromExe()
{
    SAMPLE_OR_SKIP("japanese64.exe");
    // The executable fills what no option gives; --name and the JSON's
    // version win over it.
    QTemporaryDir dir;
    writeFile(dir.filePath(QStringLiteral("f.json")), R"({"version": "9.9"})");
    const CliRun r = runCli({QStringLiteral("compose"), QStringLiteral("--from-exe"),
                             sample("japanese64.exe"), QStringLiteral("--name"), QStringLiteral("Mine"),
                             QStringLiteral("--fields-json"), dir.filePath(QStringLiteral("f.json"))});
    QCOMPARE(r.exit, 0);
    QCOMPARE(r.err, QString());
    // Only fields 1, 2, 3, 5 and 6 are expected: the executable gives no purpose, extraction, kind
    // or development.
    const std::string expected = label(1) + "Mine\r\n" + label(2) + "9.9\r\n" + label(3) +
        bridge::sjisqt::encode(u"(C) 2024 山田 太郎") + "\r\n" + label(5) +
        bridge::sjisqt::encode(u"Windows 7 以降（64 ビット）") + "\r\n" + label(6) +
        bridge::sjisqt::encode(linkDate(sample("japanese64.exe"))) + "\r\n" + kSep + "\r\n\r\n" + kSig +
        "\r\n";
    QCOMPARE(r.out, expected);
}

void CliTest::composeFromExeWithoutVersion()
{
    SAMPLE_OR_SKIP("plain64.exe");
    // Without a version resource only the environment and the date are filled, so the output
    // starts with the environment's header line.
    const CliRun r = runCli({QStringLiteral("compose"), QStringLiteral("--from-exe"), sample("plain64.exe")});
    QCOMPARE(r.exit, 0);
    QCOMPARE(r.err,
             QStringLiteral("bunzora-cli: %1: warning: no version resource; only the environment and the "
                            "date were taken\n")
                 .arg(sample("plain64.exe")));
    QVERIFY(r.out.starts_with(label(5)));
}

void CliTest::exeInfo()
{
    SAMPLE_OR_SKIP("english32.exe");
    // Each expected line must appear somewhere in the output; their order and the other lines are
    // not checked.
    const CliRun r = runCli({QStringLiteral("exe-info"), sample("english32.exe")});
    QCOMPARE(r.exit, 0);
    const QString out = QString::fromUtf8(bytes(r.out));
    for (const QString& line :
         {QStringLiteral("machine: x86\n"), QStringLiteral("kind: console\n"),
          QStringLiteral("subsystem version: 4.0\n"), QStringLiteral("version resource: read\n"),
          QStringLiteral("file version: 2.0.0.0\n"),
          QStringLiteral("[040904E4]\n  CompanyName: Example Corp.\n"),
          QStringLiteral("  name: Example Viewer (FileDescription)\n"),
          QStringLiteral("  version: 2.0 (fixed product version)\n"),
          QStringLiteral(
              "  environment: Windows 95/NT 4.0 以降（32 ビット） (subsystem version and machine)\n")})
        QVERIFY2(out.contains(line), qPrintable(out + "\nlacks\n" + line));
}

void CliTest::exeInfoJson()
{
    SAMPLE_OR_SKIP("library64.dll");
    const CliRun r = runCli({QStringLiteral("exe-info"), QStringLiteral("--json"), sample("library64.dll")});
    QCOMPARE(r.exit, 0);
    QJsonParseError error;
    const QJsonObject o = QJsonDocument::fromJson(bytes(r.out), &error).object();
    QCOMPARE(error.error, QJsonParseError::NoError);
    QCOMPARE(o.value(QStringLiteral("machine")).toString(), QStringLiteral("x64"));
    QCOMPARE(o.value(QStringLiteral("kind")).toString(), QStringLiteral("dll"));
    QCOMPARE(o.value(QStringLiteral("versionResource")).toString(), QStringLiteral("read"));
    QCOMPARE(o.value(QStringLiteral("productVersion")).toString(), QStringLiteral("3.1.0.7"));
    // The DLL carries three string tables; sources names the resource string each field came from,
    // ProductName for the name.
    QCOMPARE(o.value(QStringLiteral("stringTables")).toArray().size(), 3);
    const QJsonObject fields = o.value(QStringLiteral("fields")).toObject();
    QCOMPARE(fields.value(QStringLiteral("name")).toString(), QStringLiteral("部品集"));
    QCOMPARE(fields.value(QStringLiteral("version")).toString(), QStringLiteral("3.1.0.7"));
    QCOMPARE(fields.value(QStringLiteral("environment")).toString(),
             QStringLiteral("Windows 10 以降（64 ビット）"));
    QCOMPARE(o.value(QStringLiteral("sources")).toObject().value(QStringLiteral("name")).toString(),
             QStringLiteral("ProductName"));
    // The fields object is a --fields-json file as it stands.
    QTemporaryDir dir;
    // The fields object is saved as indented JSON and given to compose unchanged, which must
    // accept it with exit 0.
    writeFile(dir.filePath(QStringLiteral("f.json")), QJsonDocument(fields).toJson().toStdString());
    const CliRun composed = runCli(
        {QStringLiteral("compose"), QStringLiteral("--fields-json"), dir.filePath(QStringLiteral("f.json"))});
    QCOMPARE(composed.exit, 0);
    QVERIFY(composed.out.starts_with(label(1) + bridge::sjisqt::encode(u"部品集") + "\r\n"));
}

void CliTest::exeInfoRefusals()
{
    QTemporaryDir dir;
    const QString text = dir.filePath(QStringLiteral("notes.txt"));
    writeFile(text, "hello");
    for (const QStringList& args :
         {QStringList{QStringLiteral("exe-info"), text},
          QStringList{QStringLiteral("compose"), QStringLiteral("--from-exe"), text}}) {
        // A plain text file is refused with exit 13 by both exe-info and compose --from-exe, with
        // no output.
        const CliRun r = runCli(args);
        QCOMPARE(r.exit, 13);
        QCOMPARE(r.err,
                 QStringLiteral("bunzora-cli: %1: not a Windows executable (no PE header)\n").arg(text));
        QCOMPARE(r.out, std::string());
    }
    if (!QFile::exists(sample("japanese64.exe")))
        return;
    // The first 600 bytes of a real executable begin like one but stop early, which is refused
    // with exit 13 as well.
    QFile whole(sample("japanese64.exe"));
    QVERIFY(whole.open(QIODevice::ReadOnly));
    const QString cut = dir.filePath(QStringLiteral("cut.exe"));
    writeFile(cut, whole.read(600).toStdString());
    const CliRun r = runCli({QStringLiteral("exe-info"), cut});
    QCOMPARE(r.exit, 13);
    QVERIFY2(r.err.contains(QStringLiteral("a Windows executable cut short")), qPrintable(r.err));
}

#include "cli_test.moc"
