// The main window and the preview window: layout, keyboard, the create
// command and the closing paths.
#include "about/AboutDialog.h"
#include "readme/readme.h"
#include "tests/common/darkpalette.h"
#include "tests/windows/fixture.h"

#include "widgets/textfit.h"
#include <QAction>
#include <QClipboard>
#include <QFileDialog>
#include <QInputMethodEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPointer>
#include <QProxyStyle>
#include <QPushButton>
#include <QSessionManager>
#include <QStyle>
#include <QStyleFactory>
#include <QStyleOptionButton>
#include <QTimer>
#include <QWindow>

using namespace std::string_literals;

namespace {
std::string previewBytes()
{
    // The preview box's text as bytes, for comparing whole created documents.
    return previewWindow()->previewBox->textBytes();
}
std::string explanationBytes()
{
    return explanationBox()->textBytes();
}

// Types text into the focused widget the way an input method commits it.
void commitText(QWidget* w, const QString& text)
{
    // Sends a commit-only input method event straight to the widget, so the text comes in through
    // its input method handling rather than as key presses.
    QInputMethodEvent e;
    e.setCommitString(text);
    QApplication::sendEvent(w, &e);
}

// The byte count after the program's Shift-JIS encoding, which is what the field limit counts.
int byteLength(const QString& s)
{
    return static_cast<int>(bridge::sjisqt::encode(s).size());
}

// Key presses as the window system delivers them: to the window that holds
// the keyboard focus, whichever that is.
void typeIntoFocusWindow(const QString& keys)
{
    // The focus window is looked up again for each character, so if a key moves the keyboard focus
    // to another window, the rest of the keys go there.
    for (QChar ch : keys) {
        QWindow* w = QGuiApplication::focusWindow();
        QVERIFY2(w, "no window holds the keyboard focus");
        QTest::sendKeyEvent(QTest::Click, w, Qt::Key_unknown, QString(ch), Qt::NoModifier);
    }
}
void pressIntoFocusWindow(Qt::Key key)
{
    QWindow* w = QGuiApplication::focusWindow();
    QVERIFY2(w, "no window holds the keyboard focus");
    QTest::keyClick(w, key);
}

// Lets the window system finish showing the preview window: on X11 a newly
// mapped window takes any activation asked for it only once it is mapped,
// after the command that showed it has returned.
void settleAfterCreate()
{
    // Exposure alone does not settle a pending activation; the fixed 300 ms pause gives the window
    // system time to apply it.
    QVERIFY(QTest::qWaitForWindowExposed(previewWindow()));
    QTest::qWait(300);
}
}  // namespace

class MainWindowTest : public QObject {
    Q_OBJECT

    std::unique_ptr<WindowsFixture> fx;

private slots:
    void init()
    {
        fx = std::make_unique<WindowsFixture>();
        // Each test starts with fresh windows and a fresh temporary folder, with the main window
        // shown and active.
        fx->start();
    }
    void cleanup() { fx.reset(); }

    void layout_data();
    void layout();
    void windowsAndMenu();
    void tabOrderAndFirstFocus();
    void enterAndEsc_data();
    void enterAndEsc();
    void createExamples_data();
    void createExamples();
    void createAgainIsIdentical();
    void previewEditsComeBackWithUndo();
    void signatureStep_data();
    void signatureStep();
    void signatureAddedCannotBeUndone();
    void caretAfterCreate();
    void typingAfterCreateGoesToTheExplanation();
    void placementFollowsMainWindow();
    void hiddenPreviewShownAgain();
    void closingPaths_data();
    void closingPaths();
    void closeBeforeAnyCreate();
    void sessionEndAsksOnly();
    void sessionEndReleasesThePreviewOnlyOutsideItsDialog();
    void quitStoresOnlyOnANormalClose_data();
    void quitStoresOnlyOnANormalClose();
    void captionsFitTheirButtons_data();
    void captionsFitTheirButtons();
    void shortcuts();
    void fieldLimit_data();
    void fieldLimit();
    void fieldLimitOnPaste();
    void programSetValueShownWhole();
    void unwritableCharactersFitOnEntry();
    void aboutFromTheMenu();
    void renderWindows();
    void readableUnderADarkPalette();
};

void MainWindowTest::layout_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QRect>("geometry");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("family");
    QTest::addColumn<int>("pixels");
    QTest::addColumn<bool>("bold");
    QTest::addColumn<QString>("hint");

    const QString gothic = widgets::msGothic();
    const QString pgothic = widgets::msPGothic();
    // The nine panels and fields share rows 28 pixels apart starting at 4, so row 1 is at 4 and
    // row 9 at 4 + 28 * 8 = 228. Panels are 81 wide at x 8, and fields are 335 wide at x 100.
    for (int n = 1; n <= 9; ++n) {
        const int top = 4 + 28 * (n - 1);
        // The panel caption is the field table's label decoded, so this checks that the table and
        // the screen agree.
        QTest::addRow("Panel%d", n) << QStringLiteral("Panel%1").arg(n) << QRect(8, top, 81, 20)
                                    << bridge::sjisqt::decode(label(n)) << gothic << 12 << false << QString();
        QTest::addRow("Edit%d", n) << QStringLiteral("Edit%1").arg(n) << QRect(100, top, 335, 20) << QString()
                                   << gothic << 12 << false << QString();
    }
    // The tenth panel continues the rows: 4 + 28 * 9 = 256.
    QTest::newRow("Panel10") << "Panel10" << QRect(8, 256, 81, 20) << QStringLiteral("【その他説明】")
                             << gothic << 12 << false << QString();
    // Only the explanation box uses 11-pixel type.
    QTest::newRow("Memo1") << "Memo1" << QRect(8, 284, 425, 121) << QString() << gothic << 11 << false
                           << QString();
    // The small buttons are 25 wide but step by 24, so neighbours share one pixel column. Button6
    // is 33 wide, and Button7 starts 32 later, at 136.
    QTest::newRow("Button2") << "Button2" << QRect(8, 416, 25, 25) << QStringLiteral("■") << pgothic << 12
                             << false << QStringLiteral("■を挿入します");
    QTest::newRow("Button3") << "Button3" << QRect(32, 416, 25, 25) << QStringLiteral("●") << pgothic << 12
                             << false << QStringLiteral("●を挿入します");
    QTest::newRow("Button4") << "Button4" << QRect(56, 416, 25, 25) << QStringLiteral("【 】") << pgothic
                             << 12 << false << QStringLiteral("【 】を挿入します");
    QTest::newRow("Button5") << "Button5" << QRect(80, 416, 25, 25) << QStringLiteral("※") << pgothic << 12
                             << false << QStringLiteral("※を挿入します");
    QTest::newRow("Button6") << "Button6" << QRect(104, 416, 33, 25) << QStringLiteral("日付") << pgothic
                             << 12 << false << QStringLiteral("日付を挿入します");
    QTest::newRow("Button7") << "Button7" << QRect(136, 416, 25, 25) << QStringLiteral("Ver") << pgothic << 12
                             << false << QStringLiteral("Verを挿入します");
    QTest::newRow("Button1") << "Button1" << QRect(8, 448, 73, 21) << QStringLiteral("仕切線挿入") << pgothic
                             << 12 << false << QStringLiteral("仕切線を挿入します (Ctrl+L)");
    // Only the create and close buttons are bold; they share the bottom row at y 448 with Button1.
    QTest::newRow("BitBtn1") << "BitBtn1" << QRect(280, 448, 69, 21) << QStringLiteral("作成") << pgothic
                             << 12 << true << QString();
    QTest::newRow("BitBtn3") << "BitBtn3" << QRect(360, 448, 73, 21) << QStringLiteral("閉じる") << pgothic
                             << 12 << true << QString();
}

void MainWindowTest::layout()
{
    QFETCH(QString, name);
    QFETCH(QRect, geometry);
    QFETCH(QString, caption);
    QFETCH(QString, family);
    QFETCH(int, pixels);
    QFETCH(bool, bold);
    QFETCH(QString, hint);

    // The search covers all descendants, but the parent check then requires each control to sit
    // directly on the client widget.
    auto* w = mainWindow()->findChild<QWidget*>(name);
    QVERIFY2(w, qPrintable(name));
    QCOMPARE(w->geometry(), geometry);
    QCOMPARE(w->parentWidget(), mainWindow()->client());
    // Captions are compared only for labels and push buttons; fields and the box have an empty
    // caption in the table.
    if (auto* l = qobject_cast<QLabel*>(w))
        QCOMPARE(l->text(), caption);
    else if (auto* b = qobject_cast<QPushButton*>(w))
        QCOMPARE(b->text(), caption);
    QCOMPARE(w->font().family(), family);
    QCOMPARE(w->font().pixelSize(), pixels);
    QCOMPARE(w->font().bold(), bold);
    QCOMPARE(w->toolTip(), hint);
}

void MainWindowTest::windowsAndMenu()
{
    QCOMPARE(mainWindow()->windowTitle(), QStringLiteral("Bunzora"));
    // The client area has a fixed size and starts right below the menu bar.
    QCOMPARE(mainWindow()->client()->size(), QSize(443, 476));
    QCOMPARE(mainWindow()->client()->y(), mainWindow()->menuBar()->height());
    QCOMPARE(mainWindow()->pos(), QPoint(0, 0));
    QCOMPARE(mainWindow()->font().family(), widgets::msPGothic());
    QCOMPARE(mainWindow()->font().pixelSize(), 12);
    // No maximize button and equal minimum and maximum sizes keep the window at one size.
    QVERIFY(!(mainWindow()->windowFlags() & Qt::WindowMaximizeButtonHint));
    QVERIFY(mainWindow()->windowFlags() & Qt::WindowMinimizeButtonHint);
    QCOMPARE(mainWindow()->minimumSize(), mainWindow()->maximumSize());

    QVERIFY(previewWindow());
    // The preview window exists from the start but stays hidden until the first create.
    QVERIFY(!previewWindow()->isVisible());
    QCOMPARE(previewWindow()->windowTitle(), QStringLiteral("プレビュー"));
    QCOMPARE(previewWindow()->client()->size(), QSize(443, 342));
    QCOMPARE(previewWindow()->previewBox->geometry(), QRect(8, 8, 425, 297));
    QCOMPARE(previewWindow()->previewBox->font().family(), widgets::msGothic());
    QCOMPARE(previewWindow()->previewBox->font().pixelSize(), 11);
    QCOMPARE(previewWindow()->saveButton->geometry(), QRect(8, 316, 73, 21));
    QCOMPARE(previewWindow()->saveButton->text(), QStringLiteral("保存"));
    QVERIFY(!(previewWindow()->windowFlags() & Qt::WindowMaximizeButtonHint));
    QCOMPARE(previewWindow()->minimumSize(), previewWindow()->maximumSize());

    const QList<QAction*> top = mainWindow()->menuBar()->actions();
    QCOMPARE(top.size(), 2);
    QCOMPARE(top[0]->text(), QStringLiteral("ファイル(&F)"));
    QCOMPARE(top[1]->text(), QStringLiteral("ﾊﾞｰｼﾞｮﾝ情報(&V)"));
    // The version entry is a plain action on the menu bar with no menu under it.
    QVERIFY(!top[1]->menu());
    const QList<QAction*> file = fileMenu()->actions();
    QCOMPARE(file.size(), 4);
    QCOMPARE(file[0]->text(), QStringLiteral("開く(&O)"));
    // The drafts of the last sessions, a submenu before the separator.
    QCOMPARE(file[1]->text(), QStringLiteral("前回の内容(&R)"));
    QCOMPARE(file[1]->menu(), draftMenu());
    QVERIFY(file[2]->isSeparator());
    QCOMPARE(file[3]->text(), QStringLiteral("終了(&X)"));

    QVERIFY(explanationBox()->verticalScrollBarPolicy() == Qt::ScrollBarAlwaysOn);
    QCOMPARE(explanationBox()->lineWrapMode(), QPlainTextEdit::WidgetWidth);
    QVERIFY(!createButton()->icon().isNull());
    QVERIFY(!closeButton()->icon().isNull());
    QVERIFY(!previewWindow()->saveButton->icon().isNull());
    QCOMPARE(previewWindow()->saveButton->iconSize(), QSize(16, 16));

    // Input method: on for the fields marked so, Latin preferred for the others.
    for (int n = 1; n <= 9; ++n) {
        QLineEdit* e = fieldEdits()[n - 1];
        // Every field accepts input method text; the Latin hint is set only on the fields the
        // table marks Off.
        QVERIFY(e->testAttribute(Qt::WA_InputMethodEnabled));
        const bool off =
            readme::kFields[static_cast<std::size_t>(n - 1)].inputMethod == readme::InputMethod::Off;
        QCOMPARE(bool(e->inputMethodHints() & Qt::ImhPreferLatin), off);
    }
    // Field 2 is checked directly as one of those.
    QCOMPARE(fieldEdits()[1]->inputMethodHints() & Qt::ImhPreferLatin, Qt::ImhPreferLatin);
}

void MainWindowTest::tabOrderAndFirstFocus()
{
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(fieldEdits()[0]));
    QStringList visited;
    // Sixteen presses visit the sixteen names, and the last press, from Button7, wraps back to
    // Edit1. Button1 and the create and close buttons are therefore outside the tab chain.
    for (int i = 0; i < 16; ++i) {
        visited << QApplication::focusWidget()->objectName();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    }
    const QStringList expected = {"Edit1",   "Edit2",   "Edit3",   "Edit4",  "Edit5",   "Edit6",
                                  "Edit7",   "Edit8",   "Edit9",   "Memo1",  "Button2", "Button3",
                                  "Button4", "Button5", "Button6", "Button7"};
    QCOMPARE(visited, expected);
    QCOMPARE(QApplication::focusWidget()->objectName(), QStringLiteral("Edit1"));
}

void MainWindowTest::enterAndEsc_data()
{
    QTest::addColumn<QString>("focus");
    QTest::addColumn<int>("key");
    QTest::addColumn<bool>("creates");
    QTest::addColumn<bool>("closes");
    QTest::addColumn<std::string>("explanationAfter");

    // Enter in a field creates: the explanation "x" gains a blank line and the signature.
    QTest::newRow("Enter in Edit1") << "Edit1" << int(Qt::Key_Return) << true << false << "x\r\n\r\n"s + kSig;
    QTest::newRow("keypad Enter in Edit9")
        << "Edit9" << int(Qt::Key_Enter) << true << false << "x\r\n\r\n"s + kSig;
    // Esc in a field or on a button closes the program.
    QTest::newRow("Esc in Edit4") << "Edit4" << int(Qt::Key_Escape) << false << true << "x"s;
    QTest::newRow("Esc on Button3") << "Button3" << int(Qt::Key_Escape) << false << true << "x"s;
    // Enter on a focused insertion button presses that button.
    QTest::newRow("Enter on Button2") << "Button2" << int(Qt::Key_Return) << false << false << "x\x81\xa1"s;
    // In the explanation box, Enter is an ordinary line break and Esc does nothing.
    QTest::newRow("Enter in the explanation") << "Memo1" << int(Qt::Key_Return) << false << false << "x\r\n"s;
    QTest::newRow("Esc in the explanation") << "Memo1" << int(Qt::Key_Escape) << false << false << "x"s;
}

void MainWindowTest::enterAndEsc()
{
    QFETCH(QString, focus);
    QFETCH(int, key);
    QFETCH(bool, creates);
    QFETCH(bool, closes);
    QFETCH(std::string, explanationAfter);

    explanationBox()->setTextBytes("x");
    // The caret goes to the end so that inserted or typed text lands after the "x".
    explanationBox()->moveCursor(QTextCursor::End);
    auto* w = mainWindow()->findChild<QWidget*>(focus);
    w->setFocus();
    QTest::keyClick(w, Qt::Key(key));
    QCoreApplication::processEvents();
    // The comparison is made on decoded text, so a failure prints readable characters.
    QCOMPARE(bridge::sjisqt::decode(explanationBytes()), bridge::sjisqt::decode(explanationAfter));
    // After a close the preview window may already be gone, so it is tested for null first.
    QCOMPARE(previewWindow() && previewWindow()->isVisible(), creates);
    QCOMPARE(fx->ends, closes ? 1 : 0);
    QCOMPARE(!mainWindow()->isVisible(), closes);
}

void MainWindowTest::createExamples_data()
{
    QTest::addColumn<std::vector<std::string>>("fields");
    QTest::addColumn<std::string>("explanation");
    QTest::addColumn<std::string>("expected");

    std::vector<std::string> all;
    std::string header;
    for (int n = 1; n <= 9; ++n) {
        all.push_back("\x83\x5c\x83\x74\x83\x67value" + std::to_string(n));  // ソフト + ASCII
        // A header line is the field's label, its value and a line break; an empty field gives no
        // line.
        header += label(n) + all.back() + "\r\n";
    }
    // Below the header come the separator line and a break, then the explanation after the
    // signature step: "abc" gains a blank line and the signature, with no break after it.
    QTest::newRow("(i) all fields, abc") << all << "abc"s << header + kSep + "\r\nabc\r\n\r\n" + kSig;
    std::vector<std::string> only1(9);
    only1[0] = "Tool";
    // An empty box is signed as a break, the signature and a break, so this preview ends with a
    // break.
    QTest::newRow("(ii) only field 1, empty box")
        << only1 << ""s << label(1) + "Tool\r\n" + kSep + "\r\n\r\n" + kSig + "\r\n";
    // With no field filled there is no header, and the preview starts at the separator. A text
    // that ends in a break gets the blank line and the signature with a break after it.
    QTest::newRow("(iii) no field, abc and a break")
        << std::vector<std::string>(9) << "abc\r\n"s << kSep + "\r\nabc\r\n\r\n" + kSig + "\r\n";
    // A box that already ends in the signature line is left as it was.
    QTest::newRow("(iv) already signed")
        << all << "abc\r\n\r\n"s + kSig << header + kSep + "\r\nabc\r\n\r\n" + kSig;
    std::vector<std::string> spaces(9);
    spaces[4] = "   ";
    // A value of spaces only is not empty, so it still gives its header line.
    QTest::newRow("a field of spaces gives a header line")
        << spaces << "z"s << label(5) + "   \r\n" + kSep + "\r\nz\r\n\r\n" + kSig;
}

void MainWindowTest::createExamples()
{
    QFETCH(std::vector<std::string>, fields);
    QFETCH(std::string, explanation);
    QFETCH(std::string, expected);

    // setField takes bytes, so the values go in exactly as the table gives them.
    for (int n = 1; n <= 9; ++n)
        WindowsFixture::setField(n, fields[static_cast<std::size_t>(n - 1)]);
    explanationBox()->setTextBytes(explanation);
    QTest::mouseClick(createButton(), Qt::LeftButton);

    QCOMPARE(previewBytes(), expected);
    // The fields are not touched.
    for (int n = 1; n <= 9; ++n)
        QCOMPARE(bridge::sjisqt::encode(fieldEdits()[n - 1]->text()),
                 fields[static_cast<std::size_t>(n - 1)]);
    // Only example (i) has this length; for it, the preview's size is also checked against a sum
    // built from each value's own length.
    if (expected.size() == 9 * 16 + 9 * 11 + 66 + 5 + 2 + kSig.size()) {
        // Example (i): the length formula.
        std::size_t sum = 66 + 5 + 2 + kSig.size();
        for (const std::string& v : fields)
            sum += 16 + v.size();
        QCOMPARE(previewBytes().size(), sum);
    }
    QVERIFY(previewWindow()->isVisible());
    QCOMPARE(previewWindow()->windowTitle(), QStringLiteral("プレビュー"));
    // After the create, the focus is in the main window's explanation box, not in the preview.
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(explanationBox()));
}

void MainWindowTest::createAgainIsIdentical()
{
    WindowsFixture::setField(3, "\x92\x98\x8d\xec");  // 著作
    explanationBox()->setTextBytes("line1\r\nline2");
    // A second create from unchanged input gives the same preview and does not sign the box again,
    // since the first create signed it. The text put into the preview is replaced.
    createButton()->click();
    const std::string first = previewBytes();
    const std::string box = explanationBytes();
    previewWindow()->previewBox->setTextBytes("edited in the preview");
    createButton()->click();
    QCOMPARE(previewBytes(), first);
    QCOMPARE(explanationBytes(), box);
}

// A second create replaces the author's edits in the preview as one edit:
// Ctrl+Z in the preview brings the edited text back byte for byte, and
// Ctrl+Y the new one. A preview nobody edited keeps no history.
void MainWindowTest::previewEditsComeBackWithUndo()
{
    explanationBox()->setTextBytes("first");
    createButton()->click();
    TextBox* preview = previewWindow()->previewBox;
    // Text set by a create is not undoable, whether the preview was empty before or already
    // filled.
    QVERIFY(!preview->document()->isUndoAvailable());
    createButton()->click();
    QVERIFY(!preview->document()->isUndoAvailable());

    preview->setFocus();
    preview->moveCursor(QTextCursor::End);
    // A Return key and committed text make an edit by the author; the box gives its line break
    // back as two bytes.
    QTest::keyClick(preview, Qt::Key_Return);
    commitText(preview, QStringLiteral("edited \u3042"));
    const std::string edited = previewBytes();
    QVERIFY(edited.ends_with("\r\nedited \x82\xa0"));
    explanationBox()->setTextBytes("second\r\n\r\nlines");
    createButton()->click();
    const std::string second = previewBytes();
    QVERIFY(second.find("second\r\n\r\nlines") != std::string::npos);
    QTest::keySequence(preview, QKeySequence::Undo);
    QCOMPARE(previewBytes(), edited);
    QTest::keySequence(preview, QKeySequence::Redo);
    QCOMPARE(previewBytes(), second);
}

void MainWindowTest::signatureStep_data()
{
    QTest::addColumn<std::string>("before");
    QTest::addColumn<std::string>("after");

    // The last line must be the signature as a whole line, and one break after it is allowed. A
    // blank line after it makes the last line empty, so the signature is added again and the
    // trailing break is kept.
    QTest::newRow("signature then one break: unchanged") << kSig + "\r\n" << kSig + "\r\n";
    QTest::newRow("signature then two breaks: added") << kSig + "\r\n\r\n"
                                                      << kSig + "\r\n\r\n\r\n" + kSig + "\r\n";
    // Text on the same line, before or after the signature, makes the line not count.
    QTest::newRow("signature with a word before") << "x" + kSig << "x" + kSig + "\r\n\r\n" + kSig;
    QTest::newRow("signature with a space after") << kSig + " " << kSig + " \r\n\r\n" + kSig;
    // A long last line whose wrapped tail is the signature text is not signed:
    // only the whole logical line counts.
    const std::string longLine = std::string(200, 'a') + kSig;
    QTest::newRow("long line ending with the signature text") << longLine << longLine + "\r\n\r\n" + kSig;
}

void MainWindowTest::signatureStep()
{
    QFETCH(std::string, before);
    QFETCH(std::string, after);
    explanationBox()->setTextBytes(before);
    createButton()->click();
    QCOMPARE(explanationBytes(), after);
    // With no field filled, the preview is the separator, a break and the signed explanation.
    QCOMPARE(previewBytes(), kSep + "\r\n" + after);
}

void MainWindowTest::signatureAddedCannotBeUndone()
{
    explanationBox()->setFocus();
    commitText(explanationBox(), QStringLiteral("typed"));
    QCOMPARE(explanationBytes(), "typed"s);
    createButton()->click();
    QCOMPARE(explanationBytes(), "typed\r\n\r\n" + kSig);
    explanationBox()->undo();
    // The author's typing may be undone; the signature stays.
    QVERIFY(explanationBytes().ends_with("\r\n\r\n" + kSig));
}

void MainWindowTest::caretAfterCreate()
{
    explanationBox()->setTextBytes("abc\r\n\r\n" + kSig);
    QTextCursor c = explanationBox()->textCursor();
    // In a box already signed, create changes nothing and the caret stays where it was.
    c.setPosition(1);
    explanationBox()->setTextCursor(c);
    createButton()->click();
    QCOMPARE(explanationBox()->textCursor().position(), 1);

    explanationBox()->setTextBytes("abc");
    c = explanationBox()->textCursor();
    c.setPosition(1);
    explanationBox()->setTextCursor(c);
    // When the signature is added, the caret goes to the end with nothing selected.
    createButton()->click();
    QVERIFY(explanationBox()->textCursor().atEnd());
    QVERIFY(!explanationBox()->textCursor().hasSelection());
}

// The author types a field, presses Enter and goes on typing: the letters go
// to the explanation box, on the first create and on one after the preview
// window was closed with its close box.
void MainWindowTest::typingAfterCreateGoesToTheExplanation()
{
    for (int round = 1; round <= 2; ++round) {
        explanationBox()->setTextBytes("");
        fieldEdits()[0]->setFocus();
        // The field's focus must also make the main window the focus window, since the keys below
        // go to whatever window the window system gives them.
        QCOMPARE(QGuiApplication::focusWindow(), mainWindow()->windowHandle());
        typeIntoFocusWindow(QStringLiteral("Tool"));
        pressIntoFocusWindow(Qt::Key_Return);
        settleAfterCreate();
        typeIntoFocusWindow(QStringLiteral("zzz"));

        QCOMPARE(QApplication::activeWindow(), static_cast<QWidget*>(mainWindow()));
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(explanationBox()));
        QVERIFY(previewWindow()->isVisible());
        // The field keeps its text between rounds, so the second round's typing appends to the
        // first: ToolTool.
        QCOMPARE(fieldEdits()[0]->text(), round == 1 ? QStringLiteral("Tool") : QStringLiteral("ToolTool"));
        // The empty box was signed as a break, the signature and a break, and the later letters
        // follow at the end, where the caret was left.
        QCOMPARE(explanationBytes(), "\r\n" + kSig + "\r\nzzz");
        // The preview was made before the letters were typed, so they are not in it.
        QCOMPARE(previewBytes().find("zzz"), std::string::npos);

        // The preview window's close box hides it; the next create shows it anew.
        previewWindow()->windowHandle()->close();
        QTRY_VERIFY(!previewWindow()->isVisible());
        // The main window is made active again so that the next round types into it.
        mainWindow()->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(mainWindow()));
    }
}

void MainWindowTest::placementFollowsMainWindow()
{
    createButton()->click();
    const QRect outer = mainWindow()->frameGeometry();
    // The preview is placed just right of the main window's outer frame, at the same top: x =
    // right + 1.
    QCOMPARE(previewWindow()->pos(), QPoint(outer.right() + 1, outer.top()));

    // move() sets a top-level window's frame position, so the preview's x is 300 plus the frame
    // width.
    mainWindow()->move(300, 120);
    QCoreApplication::processEvents();
    createButton()->click();
    const QRect moved = mainWindow()->frameGeometry();
    QCOMPARE(previewWindow()->pos(), QPoint(300 + moved.width(), 120));
    // Not adjusted to the screen, even far off it.
    mainWindow()->move(5000, 3000);
    // The placement is redone on every create, and no screen bounds are applied.
    createButton()->click();
    QCOMPARE(previewWindow()->pos(), QPoint(5000 + mainWindow()->frameGeometry().width(), 3000));
}

void MainWindowTest::hiddenPreviewShownAgain()
{
    explanationBox()->setTextBytes("first");
    createButton()->click();
    QVERIFY(previewWindow()->isVisible());
    previewWindow()->close();  // its close box only hides it
    QVERIFY(!previewWindow()->isVisible());
    QVERIFY(previewWindow());
    // Hidden, the preview keeps its text and the program goes on.
    QVERIFY(previewBytes().find("first") != std::string::npos);
    QCOMPARE(fx->ends, 0);

    mainWindow()->move(40, 50);
    explanationBox()->setTextBytes("second");
    createButton()->click();
    QVERIFY(previewWindow()->isVisible());
    QVERIFY(previewBytes().find("second") != std::string::npos);
    // Shown again, it follows the main window's new place.
    QCOMPARE(previewWindow()->pos(), QPoint(40 + mainWindow()->frameGeometry().width(), 50));
}

void MainWindowTest::closingPaths_data()
{
    QTest::addColumn<QString>("path");
    QTest::newRow("close button") << "BitBtn3";
    QTest::newRow("File > Exit") << "Exit1";
    QTest::newRow("close box") << "closebox";
    QTest::newRow("Esc in a field") << "esc";
}

void MainWindowTest::closingPaths()
{
    QFETCH(QString, path);
    // Fields 3, 7 and 9 are the remembered ones. A create comes first so that each path has a
    // visible preview window to release.
    WindowsFixture::setField(3, "holder");
    WindowsFixture::setField(7, "unzip");
    WindowsFixture::setField(9, "g++");
    createButton()->click();
    // Guarded pointers become null once their windows are deleted, which is how the release is
    // seen.
    QPointer<PreviewWindow> preview = previewWindow();
    QPointer<MainWindow> main = mainWindow();

    if (path == "BitBtn3")
        QTest::mouseClick(closeButton(), Qt::LeftButton);
    else if (path == "Exit1")
        exitAction()->trigger();
    else if (path == "closebox")
        mainWindow()->close();
    else {
        // Esc goes to field 2.
        fieldEdits()[1]->setFocus();
        QTest::keyClick(fieldEdits()[1], Qt::Key_Escape);
    }
    // onClose stored the remembered values; the application was told to end
    // once; the preview window goes once the close has gone through.
    QCOMPARE(WindowsFixture::bytesOf(fx->settingsFile()),
             "[syoki]\r\ncyosaku=holder\r\nkaitou=unzip\r\nkaihatu=g++\r\n"s);
    QCOMPARE(fx->ends, 1);
    QVERIFY(fx->boxes.empty());
    QVERIFY(!main->isVisible());
    // The deletions are posted, so they are run here before the check.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(preview.isNull());
}

void MainWindowTest::closeBeforeAnyCreate()
{
    QPointer<PreviewWindow> preview = previewWindow();
    mainWindow()->close();
    QCOMPARE(fx->ends, 1);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(preview.isNull());
    // Even with every field empty, the close writes the settings file.
    QVERIFY(QFile::exists(fx->settingsFile()));
}

void MainWindowTest::sessionEndAsksOnly()
{
    // The session manager object is looked up among the application's children; where there is
    // none, the test is skipped.
    QSessionManager* manager = qApp->findChild<QSessionManager*>();
    if (!manager)
        QSKIP("no session manager object on this platform");
    // The commit request is emitted directly, as the session manager does before ending a session.
    emit qApp->commitDataRequest(*manager);
    // The close question agrees; nothing is stored, nothing released, and the
    // program does not end on its own.
    QVERIFY(!QFile::exists(fx->settingsFile()));
    QCOMPARE(fx->ends, 0);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(previewWindow());
    // The session was cancelled: the program goes on and can still create.
    createButton()->click();
    QVERIFY(previewWindow()->isVisible());
}

// The end of the session (and SIGTERM or SIGHUP, which end the program the
// same way) releases the preview window as a close does; but while the
// preview window's save dialog is open, its save command still waits below
// the dialog's loop and the dialog is its child: it is hidden and left whole
// until the program's event loop has ended.
void MainWindowTest::sessionEndReleasesThePreviewOnlyOutsideItsDialog()
{
    const auto endSession = [] {
        // A Quit event sent straight to the application stands for the end of the session.
        QEvent quit(QEvent::Quit);
        QCoreApplication::sendEvent(qApp, &quit);
    };
    createButton()->click();
    QPointer<PreviewWindow> preview = previewWindow();
    endSession();
    // The end is counted once, and the preview window is deleted with the deferred deletions.
    QCOMPARE(fx->ends, 1);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(preview.isNull());

    // Fresh windows for the second half. The fixture's end count is not reset, so the next end
    // makes it 2.
    fx->start();
    createButton()->click();
    preview = previewWindow();
    bool endedInsideTheDialog = false;
    bool wholeInsideTheDialog = false;
    // The save click blocks in the file dialog's own loop. This timer polls every 20 ms inside
    // that loop and acts once a file dialog is the active modal widget.
    QTimer poll;
    connect(&poll, &QTimer::timeout, this, [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        poll.stop();
        endSession();
        // Two ends are counted: one from the first half and one from here.
        endedInsideTheDialog = fx->ends == 2;
        // What the dialog's loop would do with a deletion posted meanwhile.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        wholeInsideTheDialog = !preview.isNull() && !preview->isVisible();
        // Rejecting the dialog lets the save click return.
        dialog->reject();
    });
    poll.start(20);
    QTest::mouseClick(previewWindow()->saveButton, Qt::LeftButton);
    QVERIFY(endedInsideTheDialog);
    QVERIFY(wholeInsideTheDialog);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // After the dialog's loop has returned, the preview window is still there.
    QVERIFY(!preview.isNull());
    // The cancelled save shows no box.
    QVERIFY(fx->boxes.empty());
}

// The end of the session: the session manager asks the close question, then
// tells the application to quit. Nothing is stored and no box appears, even
// where a store would fail; a normal close stores (or reports its failure).
void MainWindowTest::quitStoresOnlyOnANormalClose_data()
{
    QTest::addColumn<bool>("logout");
    QTest::addColumn<bool>("writable");
    QTest::newRow("logout") << true << true;
    QTest::newRow("logout, settings file unwritable") << true << false;
    QTest::newRow("normal close") << false << true;
    QTest::newRow("normal close, settings file unwritable") << false << false;
}

void MainWindowTest::quitStoresOnlyOnANormalClose()
{
    QFETCH(bool, logout);
    QFETCH(bool, writable);
    // A folder at the settings path makes every store fail.
    if (!writable)
        QVERIFY(QDir().mkdir(fx->settingsFile()));  // a folder where the file would go
    WindowsFixture::setField(3, "holder");
    createButton()->click();

    if (logout) {
        // The commit request is emitted only where a session manager object exists; the Quit event
        // is sent in either case.
        if (QSessionManager* manager = qApp->findChild<QSessionManager*>())
            emit qApp->commitDataRequest(*manager);
        QEvent quit(QEvent::Quit);
        QCoreApplication::sendEvent(qApp, &quit);
    } else {
        mainWindow()->close();
    }

    // Stored means the file holds field 3's value; a folder reads as no bytes.
    const bool stored = WindowsFixture::bytesOf(fx->settingsFile()).find("holder") != std::string::npos;
    QCOMPARE(stored, !logout && writable);
    // Only a normal close into an unwritable place shows a box, and exactly one.
    QCOMPARE(fx->boxes.size(), std::size_t(!logout && !writable ? 1 : 0));
    // A failed store keeps the window open once; every other path ends the program.
    QCOMPARE(fx->ends, !logout && !writable ? 0 : 1);
}

// Each push button's caption fits inside the button's face, whose size the
// layout tables fix: under this machine's style, under a style with the wide
// button margins of the common desktop styles, and with "【 】" in a font that
// draws the brackets full width.
void MainWindowTest::captionsFitTheirButtons_data()
{
    QTest::addColumn<bool>("wideMargins");
    QTest::addColumn<bool>("fullWidthFont");
    QTest::newRow("this style") << false << false;
    QTest::newRow("wide margins") << true << false;
    QTest::newRow("full-width brackets") << false << true;
    QTest::newRow("both") << true << true;
}

namespace {
class WideMarginStyle : public QProxyStyle {
public:
    // Fusion is the base style, with a push button's contents rect narrowed by 5 pixels on each
    // side.
    WideMarginStyle() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))) { }
    QRect subElementRect(SubElement element, const QStyleOption* option, const QWidget* widget) const override
    {
        const QRect r = QProxyStyle::subElementRect(element, option, widget);
        // Every other element passes through unchanged.
        return element == SE_PushButtonContents ? r.adjusted(5, 0, -5, 0) : r;
    }
};
}  // namespace

void MainWindowTest::captionsFitTheirButtons()
{
    QFETCH(bool, wideMargins);
    QFETCH(bool, fullWidthFont);
    // The style is saved so it can be put back at the end for the following rows.
    const QString styleBefore = QApplication::style()->name();
    if (wideMargins) {
        // setStyle takes ownership of the style object, and the windows are rebuilt so they are
        // created under it.
        QApplication::setStyle(new WideMarginStyle);
        fx->start();
    }
    if (fullWidthFont) {
        // insertButtons()[2] is the bracket button, Button4.
        QPushButton* brackets = insertButtons()[2];
        brackets->setFont(widgets::pixelFont(widgets::msGothic(), 12));
        // In this font the caption is wider than the 25-pixel button, so fitCaption has work to
        // do.
        QVERIFY(brackets->fontMetrics().horizontalAdvance(brackets->text()) > 25);
        widgets::fitCaption(brackets);
    }
    for (QPushButton* b : mainWindow()->findChildren<QPushButton*>()) {
        QStyleOptionButton option;
        option.initFrom(b);
        option.text = b->text();
        // The room is the style's contents rect for this button, which the wide-margin style
        // narrows.
        const QRect face = b->style()->subElementRect(QStyle::SE_PushButtonContents, &option, b);
        int needed = b->fontMetrics().horizontalAdvance(b->text());
        // An icon takes its own width plus 4 pixels before the caption.
        if (!b->icon().isNull())
            needed += b->iconSize().width() + 4;
        QVERIFY2(needed <= face.width(),
                 qPrintable(QStringLiteral("%1: caption %2 px, room %3 px")
                                .arg(b->objectName())
                                .arg(needed)
                                .arg(face.width())));
        // Fitting must not resize Button4; it keeps 25 by 25.
        QCOMPARE(b->size(), b->objectName() == QLatin1String("Button4") ? QSize(25, 25) : b->size());
    }
    renderWindow(insertButtons()[2], QStringLiteral("brackets-button"));
    if (wideMargins) {
        // The windows made under the proxy style go before the style is replaced.
        fx->destroyWindows();
        QApplication::setStyle(styleBefore);
    }
}

// Ctrl+O opens from the main window, Ctrl+S saves from the preview window,
// and both are shown where the user looks for them.
void MainWindowTest::shortcuts()
{
    QCOMPARE(openAction()->shortcut().toString(QKeySequence::NativeText), QStringLiteral("Ctrl+O"));
    QCOMPARE(openAction()->text(), QStringLiteral("開く(&O)"));
    QVERIFY(previewWindow()->saveButton->toolTip().contains(QStringLiteral("Ctrl+S")));

    // The dialog seam counts runs, and the counts below are taken relative to this one.
    const int runs = widgets::dialogseam::runCount();
    // An empty answer cancels the open dialog.
    widgets::dialogseam::setNextAnswer(std::nullopt);
    QTest::keyClick(explanationBox(), Qt::Key_O, Qt::ControlModifier);
    QCOMPARE(widgets::dialogseam::runCount(), runs + 1);
    QVERIFY(widgets::dialogseam::lastSetup().kind == widgets::FileDialogSetup::Kind::Open);
    // The shortcut is taken as a command, so no letter reaches the box.
    QCOMPARE(explanationBytes(), ""s);  // no "o" typed

    explanationBox()->setTextBytes("abc");
    createButton()->click();
    // The preview window is made active, since Ctrl+S belongs to it.
    previewWindow()->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(previewWindow()));
    widgets::dialogseam::setNextAnswer(fx->path(QStringLiteral("saved.txt")));
    QTest::keyClick(previewWindow()->previewBox, Qt::Key_S, Qt::ControlModifier);
    // The saved file holds the preview's bytes exactly.
    QCOMPARE(WindowsFixture::bytesOf(fx->path(QStringLiteral("saved.txt"))), previewBytes());
    QVERIFY(widgets::dialogseam::lastSetup().kind == widgets::FileDialogSetup::Kind::Save);
    // Ctrl+S belongs to the preview window: in the main window it saves nothing.
    mainWindow()->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(mainWindow()));
    QTest::keyClick(explanationBox(), Qt::Key_S, Qt::ControlModifier);
    // Still only two runs since the start, the open and the save: Ctrl+S in the main window ran no
    // dialog.
    QCOMPARE(widgets::dialogseam::runCount(), runs + 2);
}

void MainWindowTest::fieldLimit_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("keptBytes");
    // The limit is 46 bytes: 46 of 60 ASCII letters, 23 two-byte characters, or 46 one-byte
    // half-width katakana. At the edge, 45 + 2 = 47 is too many, so 45 bytes remain.
    QTest::newRow("ASCII") << QString(60, u'a') << 46;
    QTest::newRow("double-byte") << QString(30, u'漢') << 46;
    QTest::newRow("half-width katakana") << QString(50, QChar(0xFF71)) << 46;
    // 45 bytes of ASCII then a double-byte character: it does not fit.
    QTest::newRow("double-byte at the edge") << QString(45, u'a') + QStringLiteral("漢漢") << 45;
}

void MainWindowTest::fieldLimit()
{
    QFETCH(QString, typed);
    QFETCH(int, keptBytes);
    QLineEdit* e = fieldEdits()[0];
    e->setFocus();
    // Each character is sent as its own key event carrying text, as typing does.
    for (QChar ch : typed)
        QTest::sendKeyEvent(QTest::Click, e, Qt::Key_unknown, QString(ch), Qt::NoModifier);
    QCOMPARE(byteLength(e->text()), keptBytes);
    // The kept text is a prefix of what was typed: characters past the limit are refused, not cut
    // out of the middle.
    QVERIFY(typed.startsWith(e->text()));
}

void MainWindowTest::fieldLimitOnPaste()
{
    QLineEdit* e = fieldEdits()[2];
    e->setText(QStringLiteral("abc"));
    // The clipboard holds 30 two-byte characters, a CR LF and a second line; 22 of them would make
    // 47 bytes, so 21 fit.
    QApplication::clipboard()->setText(QString(30, u'漢') + QStringLiteral("\r\nsecond line"));
    e->setFocus();
    // The caret goes to the end without selecting, so the paste appends.
    e->end(false);
    e->paste();
    // As much of the first line as fits: 3 + 21 * 2 = 45 bytes.
    QCOMPARE(e->text(), QStringLiteral("abc") + QString(21, u'漢'));

    e->setText(QStringLiteral("x"));
    e->end(false);
    // A bare line feed also ends the pasted part, so only "first" goes in.
    QApplication::clipboard()->setText(QStringLiteral("first\nsecond"));
    e->paste();
    QCOMPARE(e->text(), QStringLiteral("xfirst"));
}

void MainWindowTest::programSetValueShownWhole()
{
    const QString long100(100, u'b');
    // setFieldText puts in 100 bytes, beyond the typing limit, and the field shows them whole.
    widgets::setFieldText(fieldEdits()[0], long100);
    QLineEdit* e = fieldEdits()[0];
    QCOMPARE(e->text(), long100);
    e->setFocus();
    e->end(false);
    // It cannot grow, but it can be shortened and edited within its length.
    QTest::sendKeyEvent(QTest::Click, e, Qt::Key_unknown, QStringLiteral("c"), Qt::NoModifier);
    QCOMPARE(e->text(), long100);
    QTest::keyClick(e, Qt::Key_Backspace);
    QCOMPARE(e->text().size(), 99);
    // Shortened, it cannot grow back either; a replacement of the same length
    // is allowed.
    QTest::sendKeyEvent(QTest::Click, e, Qt::Key_unknown, QStringLiteral("c"), Qt::NoModifier);
    QCOMPARE(e->text().size(), 99);
    // Shift+Left selects the last character, so the next key replaces it and the length stays at
    // 99.
    QTest::keyClick(e, Qt::Key_Left, Qt::ShiftModifier);
    QTest::sendKeyEvent(QTest::Click, e, Qt::Key_unknown, QStringLiteral("c"), Qt::NoModifier);
    QCOMPARE(e->text(), QString(98, u'b') + QStringLiteral("c"));
}

void MainWindowTest::unwritableCharactersFitOnEntry()
{
    // U+301C becomes its best fit (81 60, shown as U+FF5E); an emoji becomes "?".
    QLineEdit* e = fieldEdits()[0];
    e->setFocus();
    commitText(e, QStringLiteral("a\u301Cb😀"));
    QCOMPARE(bridge::sjisqt::encode(e->text()),
             "a\x81\x60"
             "b?"s);

    explanationBox()->setFocus();
    commitText(explanationBox(), QStringLiteral("x\u2212y"));
    // The committed text is fitted on entry, the same as text in a field.
    QCOMPARE(explanationBytes(), "x\x81\x7cy"s);
    auto mime = std::make_unique<QMimeData>();
    mime->setText(QStringLiteral("\u00e9"));
    QApplication::clipboard()->setMimeData(mime.release());
    // Pasted text is fitted like typed text: the result equals fitting the whole string at once,
    // and what the box shows encodes unchanged.
    explanationBox()->paste();
    QCOMPARE(explanationBytes(),
             bridge::sjisqt::encode(bridge::sjisqt::fit(QStringLiteral("x\u2212y\u00e9"))));
    QVERIFY(bridge::sjisqt::fitsUnchanged(explanationBox()->toPlainText()));
}

void MainWindowTest::aboutFromTheMenu()
{
    int beeps = 0;
    // The beep hook counts beeps; one is expected each time the dialog opens.
    platform::setBeepHook([&] { ++beeps; });
    createButton()->click();  // the preview window is up too
    for (int use = 1; use <= 2; ++use) {
        QPointer<AboutDialog> shown;
        bool modal = false;
        QString field, preview;
        // The about dialog runs its own loop inside trigger(). This zero-time single shot fires
        // inside that loop: it checks that the dialog is the active modal widget, sends a key to
        // each other window and closes the dialog with its OK button.
        QTimer::singleShot(0, [&] {
            shown = aboutDialog();
            modal = aboutDialog() && QApplication::activeModalWidget() == aboutDialog();
            // Neither the main window nor the preview window takes input.
            QTest::keyClick(mainWindow()->windowHandle(), Qt::Key_Z);
            QTest::keyClick(previewWindow()->windowHandle(), Qt::Key_Z);
            // A key let through to field 1 or the preview would show up here.
            field = fieldEdits()[0]->text();
            preview = previewWindow()->previewBox->toPlainText();
            if (aboutDialog())
                aboutDialog()->okButton->click();
        });
        const QString before = previewWindow()->previewBox->toPlainText();
        // Field 1 has the focus so that a key let through would land in it.
        fieldEdits()[0]->setFocus();
        aboutAction()->trigger();
        QCOMPARE(beeps, use);
        QVERIFY(modal);
        QCOMPARE(field, QString());
        QCOMPARE(preview, before);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // The closed dialog is deleted, which shows once the deferred deletions have run.
        QVERIFY(shown.isNull());
    }
    platform::setBeepHook({});
    QVERIFY(fx->boxes.empty());
}

void MainWindowTest::renderWindows()
{
    // Sample values for the pictures, which are saved only for a person to look at and are not
    // compared.
    const char* values[] = {"ぶんぞら",         "1.10",         "山田太郎",
                            "説明書の作成",     "Windows 11",   "2026/12/14",
                            "解凍ソフトで展開", "フリーソフト", "C++20 / Qt 6"};
    for (int n = 1; n <= 9; ++n)
        fieldEdits()[n - 1]->setText(QString::fromUtf8(values[n - 1]));
    explanationBox()->setPlainText(
        QStringLiteral("■ 概要\n説明文をここに書きます。とても長い行は右端で折り返されて表示されます。"));
    createButton()->click();
    QCoreApplication::processEvents();
    renderWindow(mainWindow(), QStringLiteral("main"));
    renderWindow(previewWindow(), QStringLiteral("preview"));
}

// Under a dark colour scheme the white label panels keep black text, in the
// palette and in the picture.
void MainWindowTest::readableUnderADarkPalette()
{
    const QPalette before = QApplication::palette();
    // The windows are rebuilt after the palette change so they are created under it; the palette
    // is put back at the end.
    QApplication::setPalette(darkPalette());
    fx->start();
    fieldEdits()[0]->setText(QStringLiteral("Bunzora"));
    explanationBox()->setPlainText(QStringLiteral("説明"));
    createButton()->click();
    QCoreApplication::processEvents();
    renderWindow(mainWindow(), QStringLiteral("main-dark"));
    renderWindow(previewWindow(), QStringLiteral("preview-dark"));

    const QImage shot = mainWindow()->grab().toImage();
    for (QLabel* panel : labelPanels()) {
        QCOMPARE(panel->palette().color(QPalette::WindowText), QColor(Qt::black));
        QCOMPARE(panel->palette().color(QPalette::Window), QColor(Qt::white));
        // Inside the bevel: white ground and dark letters.
        const QRect inside(panel->mapTo(mainWindow(), panel->contentsRect().topLeft()),
                           panel->contentsRect().size());
        // The scan covers the panel's contents rect, inside the bevel, mapped into the main
        // window's picture.
        int darkest = 255;
        int lightest = 0;
        for (int y = inside.top(); y <= inside.bottom(); ++y)
            for (int x = inside.left(); x <= inside.right(); ++x) {
                const int grey = qGray(shot.pixel(x, y));
                darkest = std::min(darkest, grey);
                lightest = std::max(lightest, grey);
            }
        // A pixel darker than 80 shows the letters were drawn dark, and pure white shows the
        // ground.
        QVERIFY2(
            darkest < 80 && lightest == 255,
            qPrintable(QStringLiteral("%1: %2..%3").arg(panel->objectName()).arg(darkest).arg(lightest)));
    }
    QApplication::setPalette(before);
}

QTEST_MAIN(MainWindowTest)
#include "mainwindow_test.moc"
