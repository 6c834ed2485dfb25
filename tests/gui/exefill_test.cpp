// File > 実行ファイルから読む… and a program dropped on the form, on the
// executables tests/exeinfo makes with MinGW-w64: only the empty fields are
// filled, by the rule typed text goes through, and one box and a notice say
// which and from what; a file that is no executable, or one cut short, is
// refused in the error box and changes nothing. And the window's typing rule
// agrees with the codec's line rule (sjis::fitLine) the filled values take.
#include "tests/gui/fixture.h"

#include "core/document.h"
#include "sjis/sjis.h"
#include "widgets/access.h"

#include <QAccessible>
#include <QClipboard>
#include <QDateTime>
#include <QDropEvent>
#include <QMessageBox>
#include <QMimeData>
#include <QRegularExpression>
#include <QTimer>
#include <QUrl>

using namespace std::string_literals;

namespace {

QString sample(const char* name)
{
    return QStringLiteral(SAMPLES_DIR "/") + QLatin1String(name);
}

#define SAMPLE_OR_SKIP(name)                                                                                 \
    do {                                                                                                     \
        if (!QFile::exists(sample(name)))                                                                    \
            QSKIP("the sample executable " name " was not made here: it needs MinGW-w64 (gcc and windres)"); \
    } while (false)

// Drops the file on the field Edit4 as a file manager does: the events go to
// the window that takes file drops.
void dropFile(const QString& path)
{
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(path)});
    data.setText(QUrl::fromLocalFile(path).toString());
    QWidget* target = fieldEdits()[3];
    while (!target->acceptDrops() && !target->isWindow())
        target = target->parentWidget();
    const QPoint at = fieldEdits()[3]->mapTo(target, fieldEdits()[3]->rect().center());
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, {});
    QApplication::sendEvent(target, &enter);
    QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, {});
    QApplication::sendEvent(target, &drop);
    // The open runs queued, once the drop is over.
    QCoreApplication::processEvents();
}

QString noticeText()
{
    auto* notice = control<QWidget>(QStringLiteral("notice"));
    return notice ? QAccessible::queryAccessibleInterface(notice)->text(QAccessible::Name) : QString();
}

QStringList fieldValues()
{
    QStringList v;
    for (QLineEdit* e : fieldEdits())
        v << e->text();
    return v;
}

const QString kMyName = QStringLiteral("自分の名前");
// The copies' times: one long after any link time (the stamp is taken), and
// one the date of a program without a stamp comes from.
const QDateTime kLaterTime(QDate(2099, 12, 31), QTime(12, 0));
const QDateTime kFileTime(QDate(2001, 2, 3), QTime(12, 0));
const QRegularExpression kDate(QStringLiteral("^20[0-9]{2}/[01][0-9]/[0-3][0-9]$"));

}  // namespace

class ExeFillTest : public QObject {
    Q_OBJECT

    std::unique_ptr<WindowsFixture> fx;

    // A copy of a sample under the name given, with that time as its own.
    QString copyOf(const char* name, const QString& as, const QDateTime& time = kLaterTime)
    {
        const QString copy = fx->path(as);
        QFile::remove(copy);
        if (!QFile::copy(sample(name), copy))
            return {};
        QFile f(copy);
        if (!f.open(QIODevice::ReadWrite) || !f.setFileTime(time, QFileDevice::FileModificationTime))
            return {};
        return copy;
    }

private slots:
    void init()
    {
        fx = std::make_unique<WindowsFixture>();
        fx->start();
    }
    void cleanup() { fx.reset(); }

    void menuCommandFillsTheEmptyFields();
    void droppedProgramFills_data();
    void droppedProgramFills();
    void boxShowsTheNamesAsText();
    void refusedFilesChangeNothing_data();
    void refusedFilesChangeNothing();
    void typingRuleIsTheLineRule_data();
    void typingRuleIsTheLineRule();
};

// The menu command on the Japanese program, with 著作権者 filled by the
// author: the other four values go in, that one stays, and the box and the
// notice name each field with its source.
void ExeFillTest::menuCommandFillsTheEmptyFields()
{
    SAMPLE_OR_SKIP("japanese64.exe");
    const QString exe = copyOf("japanese64.exe", QStringLiteral("テキスト整形.exe"));
    QVERIFY(!exe.isEmpty());
    fieldEdits()[2]->setText(kMyName);
    fieldEdits()[8]->setText(QStringLiteral("C"));

    QAction* command = control<QAction>(QStringLiteral("FromExe1"));
    QVERIFY(command);
    widgets::dialogseam::setNextAnswer(exe);
    command->trigger();
    QVERIFY(widgets::dialogseam::lastSetup().filters.first().contains(QStringLiteral("*.exe *.dll")));

    const QStringList v = fieldValues();
    QCOMPARE(v[0], QStringLiteral("テキスト整形"));
    QCOMPARE(v[1], QStringLiteral("1.2.3 β"));
    QCOMPARE(v[2], kMyName);
    QCOMPARE(v[3], QString());
    QCOMPARE(v[4], QStringLiteral("Windows 7 以降（64 ビット）"));
    QVERIFY2(kDate.match(v[5]).hasMatch(), qPrintable(v[5]));
    QVERIFY(v[5] != QStringLiteral("2099/12/31"));  // the link time, not the file's
    QCOMPARE(v[8], QStringLiteral("C"));

    QCOMPARE(fx->boxes.size(), std::size_t(1));
    QCOMPARE(fx->boxes[0].kind, widgets::BoxKind::Message);
    const QString box = fx->boxes[0].text;
    for (const QString& line :
         {QStringLiteral("テキスト整形.exe から次の欄に入れました。"),
          QStringLiteral("\nソフト名: テキスト整形（ProductName）\n"),
          QStringLiteral("\nバージョン: 1.2.3 β（ProductVersion）\n"),
          QStringLiteral(
              "\n動作環境: Windows 7 以降（64 ビット）（サブシステムのバージョンとマシンの種類）\n"),
          QStringLiteral("\n最終更新日: %1（リンク日時）").arg(v[5]),
          QStringLiteral("入力済みのため変えなかった欄: 著作権者")})
        QVERIFY2(box.contains(line), qPrintable(box + "\nlacks\n" + line));
    const QString notice = noticeText();
    QVERIFY2(
        notice.startsWith(QStringLiteral(
            "テキスト整形.exe から ソフト名（ProductName）、バージョン（ProductVersion）、"
            "動作環境（サブシステムのバージョンとマシンの種類）、最終更新日（リンク日時） を入れました。")),
        qPrintable(notice));
    QVERIFY(notice.contains(QStringLiteral("入力済みのため変えなかった欄: 著作権者")));

    // The next dialog offers the file chosen last.
    widgets::dialogseam::setNextAnswer(std::nullopt);
    command->trigger();
    QCOMPARE(widgets::dialogseam::lastSetup().fileName, exe);
}

// A program dropped on the form fills it as the menu command does, whatever
// the case of its name's end: each row names the values of the nine fields
// afterwards ("*" any value, as the reader's tests check it).
void ExeFillTest::droppedProgramFills_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("as");
    QTest::addColumn<QStringList>("fields");
    QTest::addColumn<QString>("inBox");
    const QString none;
    QTest::newRow("English, 32-bit: the second choice of each field")
        << "english32.exe"
        << "viewer.EXE" << QStringList{"Example Viewer",
                                       "2.0",
                                       "Example Corp.",
                                       none,
                                       "Windows 95/NT 4.0 以降（32 ビット）",
                                       "*",
                                       none,
                                       none,
                                       none}
        << "ソフト名: Example Viewer（FileDescription）";
    QTest::newRow("a DLL") << "library64.dll"
                           << "parts.dll" << QStringList{"部品集",
                                                         "3.1.0.7",
                                                         "Neutral Copyright",
                                                         none,
                                                         "Windows 10 以降（64 ビット）",
                                                         "*",
                                                         none,
                                                         none,
                                                         none}
                           << "バージョン: 3.1.0.7（固定の製品バージョン）";
    // Longer than 46 bytes, no Shift-JIS code, a line break: fitted as typed.
    QTest::newRow("values the field rule fits")
        << "long64.exe"
        << "long.exe" << QStringList{"とても長い名前のソフトウェアで二十三文字を超え",
                                     "1.0.0.1",
                                     "?n?code ～ ?",
                                     none,
                                     "*",
                                     "*",
                                     none,
                                     none,
                                     none}
        << "ソフト名: とても長い名前のソフトウェアで二十三文字を超え（ProductName）";
    QTest::newRow("no link time: the file's own")
        << "nostamp64.exe"
        << "nostamp.exe"
        << QStringList{"Example Viewer", "2.0", "Example Corp.", none, "*", "2001/02/03", none, none, none}
        << "最終更新日: 2001/02/03（ファイルの更新日時）";
    QTest::newRow("no version resource: the date and the environment")
        << "plain64.exe"
        << "plain.exe" << QStringList{none, none, none, none, "*", "*", none, none, none}
        << "バージョン情報がないため、読めたのは最終更新日と動作環境だけです。";
}

void ExeFillTest::droppedProgramFills()
{
    QFETCH(QString, name);
    QFETCH(QString, as);
    QFETCH(QStringList, fields);
    QFETCH(QString, inBox);
    if (!QFile::exists(sample(qPrintable(name))))
        QSKIP("the sample executable was not made here: it needs MinGW-w64 (gcc and windres)");
    const QString exe =
        copyOf(qPrintable(name), as, name == QLatin1String("nostamp64.exe") ? kFileTime : kLaterTime);
    QVERIFY(!exe.isEmpty());
    dropFile(exe);

    const QStringList v = fieldValues();
    for (int i = 0; i < 9; ++i) {
        if (fields[i] != QLatin1String("*"))
            QCOMPARE(v[i], fields[i]);
        else
            QVERIFY2(!v[i].isEmpty(), qPrintable(QString::number(i + 1)));
        QVERIFY(bridge::sjisqt::encode(v[i]).size() <= core::kFieldMaxBytes);
    }
    QCOMPARE(fx->boxes.size(), std::size_t(1));
    QCOMPARE(fx->boxes[0].kind, widgets::BoxKind::Message);
    QVERIFY2(fx->boxes[0].text.contains(inBox), qPrintable(fx->boxes[0].text));
    QVERIFY(noticeText().startsWith(as + QStringLiteral(" から ")));
}

// The real box: what comes from the file (here its name) is plain text,
// never markup.
void ExeFillTest::boxShowsTheNamesAsText()
{
    SAMPLE_OR_SKIP("japanese64.exe");
    const QString exe = copyOf("japanese64.exe", QStringLiteral("<b>bold.exe"));
    QVERIFY(!exe.isEmpty());
    widgets::setBoxHook({});
    QString shown;
    Qt::TextFormat format = Qt::RichText;
    QTimer poll;
    connect(&poll, &QTimer::timeout, this, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            poll.stop();
            shown = box->text();
            format = box->textFormat();
            box->accept();
        }
    });
    poll.start(20);
    dropFile(exe);
    QVERIFY(shown.startsWith(QStringLiteral("<b>bold.exe から")));
    QCOMPARE(format, Qt::PlainText);
}

// Refusals: an error box naming the file and why, no field changed, no notice.
void ExeFillTest::refusedFilesChangeNothing_data()
{
    QTest::addColumn<QString>("as");
    QTest::addColumn<int>("keep");  // bytes of japanese64.exe kept; -1 for a text file
    QTest::addColumn<QString>("why");
    QTest::newRow("a text file named .exe")
        << "notes.exe" << -1 << "It is not a Windows executable (no PE header)";
    QTest::newRow("cut short after its headers")
        << "cut.exe" << 2048
        << "It is a Windows executable cut short: the file ends before what its headers "
           "say is there";
    QTest::newRow("a folder named .dll") << "folder.dll" << -2 << "It is a folder";
}

void ExeFillTest::refusedFilesChangeNothing()
{
    QFETCH(QString, as);
    QFETCH(int, keep);
    QFETCH(QString, why);
    const QString path = fx->path(as);
    if (keep == -1) {
        WindowsFixture::writeBytes(path, "notes, not a program\r\n");
    } else if (keep == -2) {
        QVERIFY(QDir().mkpath(path));
    } else {
        SAMPLE_OR_SKIP("japanese64.exe");
        WindowsFixture::writeBytes(path, WindowsFixture::bytesOf(sample("japanese64.exe")).substr(0, keep));
    }
    dropFile(path);
    QCOMPARE(fieldValues(), QStringList(9, QString()));
    QCOMPARE(fx->boxes.size(), std::size_t(1));
    QCOMPARE(fx->boxes[0].kind, widgets::BoxKind::Error);
    QCOMPARE(fx->boxes[0].text,
             widgets::errorBoxText(QStringLiteral("Cannot open file \"%1\". %2").arg(path, why)));
    QCOMPARE(noticeText(), QString());
}

// What a paste into an empty field keeps is what sjis::fitLine gives, the
// rule a value from an executable takes: the first line, escapes as "?",
// the codec's best fit, whole characters within the field's 46 bytes.
void ExeFillTest::typingRuleIsTheLineRule_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("plain ASCII") << "Text Tidy 1.2";
    QTest::newRow("50 ASCII letters") << QString(50, u'a');
    QTest::newRow("24 kanji: 48 bytes") << QString(24, u'漢');
    QTest::newRow("45 bytes, then a kanji") << QString(45, u'a') + u'漢';
    QTest::newRow("half-width katakana, a byte each") << QString(50, u'ｱ');
    QTest::newRow("CR LF ends it") << "first\r\nsecond";
    QTest::newRow("LF ends it") << "first\nsecond";
    QTest::newRow("U+2028 ends it") << QStringLiteral("first\u2028second");
    QTest::newRow("NUL ends it") << QString::fromUtf16(u"first\0second", 12);
    QTest::newRow("lone CR escape ends it")
        << QStringLiteral("a") + QChar(sjis::kLoneCR) + QStringLiteral("b");
    QTest::newRow("a byte's escape is ?") << QStringLiteral("a") + QChar(0xF781) + QStringLiteral("b");
    QTest::newRow("best fit: minus, wave dash, ©") << QStringLiteral("x\u2212y \u301C © Ü");
    QTest::newRow("an emoji is ?") << QStringLiteral("a\U0001F600b");
    QTest::newRow("a lone surrogate") << QStringLiteral("a") + QChar(0xD800) + QStringLiteral("b");
    QTest::newRow("45 bytes, then an emoji") << QString(45, u'a') + QStringLiteral("\U0001F600");
    QTest::newRow("tab and blanks") << "a\tb  ";
}

void ExeFillTest::typingRuleIsTheLineRule()
{
    QFETCH(QString, text);
    QLineEdit* field = fieldEdits()[0];
    field->setFocus();
    QGuiApplication::clipboard()->setText(text);
    QTest::keyClick(field, Qt::Key_V, Qt::ControlModifier);
    const std::u16string line = sjis::fitLine(text.toStdU16String(), core::kFieldMaxBytes);
    QCOMPARE(field->text(), QString::fromStdU16String(line));
}

QTEST_MAIN(ExeFillTest)
#include "exefill_test.moc"
