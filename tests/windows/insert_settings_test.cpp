// The insertion buttons of the explanation box, and the field values that are
// remembered in the settings file from one run to the next.
#include "readme/readme.h"
#include "tests/windows/fixture.h"

#include <QPushButton>

using namespace std::string_literals;

namespace {
// Reads the explanation box back through textBytes, so the expected values below can hold the
// program's two-byte marks as escapes.
std::string explanation()
{
    return explanationBox()->textBytes();
}

// With no anchor the caret is put at position with nothing selected. With an anchor the cursor is
// first put at the anchor and then moved to position keeping it, so setCaret(3, 1) selects two
// characters and leaves the caret at 3.
void setCaret(int position, int anchor = -1)
{
    QTextCursor c = explanationBox()->textCursor();
    c.setPosition(anchor < 0 ? position : anchor);
    if (anchor >= 0)
        c.setPosition(position, QTextCursor::KeepAnchor);
    explanationBox()->setTextCursor(c);
}

// Finds the insertion button by its object name Button<n> among the main window's children and
// clicks it with the mouse, so the focus change of a real click takes place too.
void click(int n)
{
    QTest::mouseClick(mainWindow()->findChild<QPushButton*>(QStringLiteral("Button%1").arg(n)),
                      Qt::LeftButton);
}
}  // namespace

class InsertSettingsTest : public QObject {
    Q_OBJECT

    std::unique_ptr<WindowsFixture> fx;

private slots:
    void init()
    {
        fx = std::make_unique<WindowsFixture>();
        // A fixed today makes the date insertion predictable in every row; cleanup removes the
        // hook again.
        platform::setTodayHook([] { return QDate(2024, 3, 5); });
        fx->start();
    }
    void cleanup()
    {
        fx.reset();
        platform::setTodayHook({});
        // dateIgnoresLocale changes the default locale, so it is set back to C for the next test.
        QLocale::setDefault(QLocale::c());
    }

    void insertions_data();
    void insertions();
    void twoSeparatorLines();
    void dateIgnoresLocale();
    void insertWhileFieldFocused();
    void insertionCannotBeUndone();

    void firstRunThenNextRun();
    void openedValuesAreStored();
    void twoCopiesLastCloseWins();
    void otherContentKept();
    void failedStoreKeepsWindowOnce();
    void readOnlySettingsFile();
    void storedValueEndsAtNul();
};

void InsertSettingsTest::insertions_data()
{
    QTest::addColumn<int>("button");
    QTest::addColumn<std::string>("before");
    QTest::addColumn<int>("position");
    QTest::addColumn<int>("anchor");
    QTest::addColumn<std::string>("after");
    QTest::addColumn<int>("caret");

    const std::string dashes(64, '-');
    // 64 dashes and a line break go in at the caret. The break is two bytes but one caret
    // position, so the caret ends at 3 + 64 + 1 = 68, at the start of "def".
    QTest::newRow("separator mid-line") << 1 << "abcdef"s << 3 << -1 << "abc" + dashes + "\r\ndef" << 3 + 65;
    QTest::newRow("square at the caret") << 2 << "ab"s << 1 << -1
                                         << "a\x81\xa1"
                                            "b"s
                                         << 2;
    // Anchor 1 and position 3 select "bc", which the mark replaces; "a" and the mark lie before
    // the caret, so it ends at 2.
    QTest::newRow("circle over a selection") << 3 << "abcd"s << 3 << 1
                                             << "a\x81\x9c"
                                                "d"s
                                             << 2;
    // Two two-byte marks go in and the caret is left after both: 1 + 2 = 3.
    QTest::newRow("brackets, caret after them") << 4 << "x"s << 1 << -1 << "x\x81\x79\x81\x7a"s << 3;
    QTest::newRow("note mark") << 5 << ""s << 0 << -1 << "\x81\xa6"s << 1;
    // The date is ten characters, so the caret moves from 2 to 12.
    QTest::newRow("date") << 6 << "d:"s << 2 << -1 << "d:2024/03/05"s << 12;
    // Anchor 0 to position 3 selects all of "old"; "Ver" replaces it and the caret ends at 3.
    QTest::newRow("Ver over everything") << 7 << "old"s << 3 << 0 << "Ver"s << 3;
}

void InsertSettingsTest::insertions()
{
    QFETCH(int, button);
    QFETCH(std::string, before);
    QFETCH(int, position);
    QFETCH(int, anchor);
    QFETCH(std::string, after);
    QFETCH(int, caret);

    explanationBox()->setTextBytes(before);
    setCaret(position, anchor);
    click(button);
    QCOMPARE(explanation(), after);
    // Every insertion leaves the caret just after the inserted text, clears any selection and
    // gives the focus to the explanation box.
    QCOMPARE(explanationBox()->textCursor().position(), caret);
    QVERIFY(!explanationBox()->textCursor().hasSelection());
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(explanationBox()));
}

void InsertSettingsTest::twoSeparatorLines()
{
    // The caret starts on the empty line after "top". Each separator carries its own break, so the
    // second one lands on a fresh line, and the marks then follow the last break.
    explanationBox()->setTextBytes("top\r\n");
    setCaret(4);
    click(1);
    click(1);
    const std::string line(64, '-');
    QCOMPARE(explanation(), "top\r\n" + line + "\r\n" + line + "\r\n");
    click(2);
    click(2);
    QCOMPARE(explanation(), "top\r\n" + line + "\r\n" + line + "\r\n\x81\xa1\x81\xa1");
}

void InsertSettingsTest::dateIgnoresLocale()
{
    for (const QLocale& locale :
         {QLocale(QLocale::German, QLocale::Germany), QLocale(QLocale::English, QLocale::UnitedStates)}) {
        QLocale::setDefault(locale);
        explanationBox()->setTextBytes("");
        click(6);
        QCOMPARE(explanation(), "2024/03/05"s);
    }
    // A three-digit year is padded: 987-12-01 gives 0987/12/01, a four-digit year and two-digit
    // month and day joined by slashes, whatever the locale.
    platform::setTodayHook([] { return QDate(987, 12, 1); });
    explanationBox()->setTextBytes("");
    click(6);
    QCOMPARE(explanation(), "0987/12/01"s);
}

void InsertSettingsTest::insertWhileFieldFocused()
{
    explanationBox()->setTextBytes("hello world");
    explanationBox()->setFocus();
    // The selection is made while the box has the focus, and then the focus moves to field 1. The
    // click must still replace "hello".
    setCaret(5, 0);  // "hello" selected
    fieldEdits()[0]->setFocus();
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(fieldEdits()[0]));
    click(7);
    QCOMPARE(explanation(), "Ver world"s);
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(explanationBox()));
    // Nothing is typed into the field that had the focus.
    QCOMPARE(fieldEdits()[0]->text(), QString());
}

void InsertSettingsTest::insertionCannotBeUndone()
{
    explanationBox()->setFocus();
    // Key clicks give the box undo history of its own. The two undo steps below may remove that
    // typing, but the inserted mark must survive them.
    QTest::keyClicks(explanationBox(), "typed");
    click(2);
    QCOMPARE(explanation(), "typed\x81\xa1"s);
    explanationBox()->undo();
    explanationBox()->undo();
    QVERIFY(explanation().find("\x81\xa1") != std::string::npos);
}

void InsertSettingsTest::firstRunThenNextRun()
{
    // A fresh temporary folder holds no settings file, so all fields start empty.
    QVERIFY(!QFile::exists(fx->settingsFile()));
    for (QLineEdit* e : fieldEdits())
        QCOMPARE(e->text(), QString());
    fieldEdits()[2]->setText(QStringLiteral("山田"));
    fieldEdits()[6]->setText(QString());
    fieldEdits()[8]->setText(QStringLiteral("Qt 6"));
    // Field 1 is not among the remembered fields. Only fields 3, 7 and 9 are written, under
    // cyosaku, kaitou and kaihatu, and the empty field 7 still gets its key with an empty value.
    fieldEdits()[0]->setText(QStringLiteral("not remembered"));
    mainWindow()->close();
    QCOMPARE(WindowsFixture::bytesOf(fx->settingsFile()),
             "[syoki]\r\ncyosaku=" + bridge::sjisqt::encode(QStringLiteral("山田")) +
                 "\r\nkaitou=\r\nkaihatu=Qt 6\r\n");

    // start() destroys the windows and builds them again, which reads the file back as a next run
    // would. The explanation is not remembered, and the window is placed at 0,0.
    fx->start();
    QCOMPARE(fieldEdits()[2]->text(), QStringLiteral("山田"));
    QCOMPARE(fieldEdits()[6]->text(), QString());
    QCOMPARE(fieldEdits()[8]->text(), QStringLiteral("Qt 6"));
    QCOMPARE(fieldEdits()[0]->text(), QString());
    QCOMPARE(explanationBox()->textBytes(), ""s);
    QCOMPARE(mainWindow()->pos(), QPoint(0, 0));
}

void InsertSettingsTest::openedValuesAreStored()
{
    // Builds a file as the program writes one: each field's label followed by f1 to f9, then the
    // separator and signature lines. Opening it fills every field, and the close stores the three
    // remembered ones.
    std::string text;
    for (int n = 1; n <= 9; ++n)
        text += std::string(readme::kFields[static_cast<std::size_t>(n - 1)].label) + "f" +
            std::to_string(n) + "\r\n";
    text += std::string(readme::kSeparatorLine) + "\r\n" + std::string(readme::kSignatureLine);
    const QString file = fx->path("opened.txt");
    WindowsFixture::writeBytes(file, text);
    widgets::dialogseam::setNextAnswer(file);
    openAction()->trigger();
    mainWindow()->close();
    QCOMPARE(WindowsFixture::bytesOf(fx->settingsFile()),
             "[syoki]\r\ncyosaku=f3\r\nkaitou=f7\r\nkaihatu=f9\r\n"s);
}

void InsertSettingsTest::twoCopiesLastCloseWins()
{
    WindowsFixture::writeBytes(fx->settingsFile(), "[syoki]\r\ncyosaku=start\r\n");
    MainWindow* first = mainWindow();
    // Building the window reads the settings at once, so the second copy sees the value written
    // above. The first copy was built in init, before the file existed.
    auto* second = new MainWindow;  // a second copy from the same folder
    QCOMPARE(fieldEdits(second)[2]->text(), QStringLiteral("start"));
    fieldEdits(first)[2]->setText(QStringLiteral("from the first"));
    fieldEdits(second)[2]->setText(QStringLiteral("from the second"));
    first->close();
    second->close();
    // Each close writes its own values, and the later close overwrites the earlier one, so the
    // second copy's value is what remains.
    QCOMPARE(bridge::IniFile(fx->settingsFile()).readString("syoki", "cyosaku", {}),
             QStringLiteral("from the second"));
    delete first;
}

void InsertSettingsTest::otherContentKept()
{
    // The section and key differ in case, and spaces surround the key and the value. The read
    // still gives "old", so names are matched without regard to case and values are trimmed.
    const std::string before =
        "; settings\r\n[other]\r\nkey = value\r\n\r\n[SYOKI]\r\n Cyosaku = old \r\nextra=1\r\n";
    WindowsFixture::writeBytes(fx->settingsFile(), before);
    fx->start();
    QCOMPARE(fieldEdits()[2]->text(), QStringLiteral("old"));
    fieldEdits()[2]->setText(QStringLiteral("new"));
    mainWindow()->close();
    const std::string after = WindowsFixture::bytesOf(fx->settingsFile());
    // Everything before the section's keys is kept byte for byte, and the unknown key inside the
    // section survives the store.
    QVERIFY2(after.starts_with("; settings\r\n[other]\r\nkey = value\r\n\r\n[SYOKI]\r\n"), after.c_str());
    QVERIFY(after.find("extra=1\r\n") != std::string::npos);
    bridge::IniFile ini(fx->settingsFile());
    QCOMPARE(ini.readString("syoki", "cyosaku", {}), QStringLiteral("new"));
    // The default "missing" is not returned, because the store added kaitou with an empty value
    // for the empty field 7.
    QCOMPARE(ini.readString("syoki", "kaitou", QStringLiteral("missing")), QString());
    QCOMPARE(ini.readString("other", "key", {}), QStringLiteral("value"));
}

void InsertSettingsTest::failedStoreKeepsWindowOnce()
{
    // A folder in place of the settings file: no store can succeed.
    QDir(fx->dir.path()).mkdir(QStringLiteral("bunzora.ini"));
    // A create comes first so that the preview window exists and can be checked after the failed
    // close.
    createButton()->click();
    QPointer<PreviewWindow> preview = previewWindow();
    mainWindow()->close();
    // The first failed store shows one error box naming the settings path, keeps the main window
    // up and does not end the application.
    QCOMPARE(int(fx->boxes.size()), 1);
    QCOMPARE(fx->boxes[0].kind, widgets::BoxKind::Error);
    QVERIFY(fx->boxes[0].text.contains(fx->settingsFile()));
    QVERIFY(mainWindow()->isVisible());
    QCOMPARE(fx->ends, 0);
    // The preview window is still whole and usable.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!preview.isNull());
    // The preview window still answers a create after the failed close.
    createButton()->click();

    // The next close ends the program even though the store fails again.
    mainWindow()->close();
    // The second failure shows a second box but ends the application this time: the window is kept
    // open only once.
    QCOMPARE(int(fx->boxes.size()), 2);
    QCOMPARE(fx->ends, 1);
    QVERIFY(!mainWindow()->isVisible());
}

void InsertSettingsTest::readOnlySettingsFile()
{
    const std::string content = "[syoki]\r\ncyosaku=kept\r\nkaitou=k\r\nkaihatu=h\r\n";
    WindowsFixture::writeBytes(fx->settingsFile(), content);
    // With read and no write permission for owner and group, the store fails with a box naming the
    // path, and the file keeps its exact bytes.
    QFile::setPermissions(fx->settingsFile(), QFileDevice::ReadOwner | QFileDevice::ReadGroup);
    fx->start();
    QCOMPARE(fieldEdits()[2]->text(), QStringLiteral("kept"));
    fieldEdits()[2]->setText(QStringLiteral("changed"));
    mainWindow()->close();
    QCOMPARE(int(fx->boxes.size()), 1);
    QVERIFY(fx->boxes[0].text.contains(fx->settingsFile()));
    QCOMPARE(WindowsFixture::bytesOf(fx->settingsFile()), content);
}

// A settings value holding a NUL (as a crash of another editor can leave it)
// is read up to the NUL; the next close stores all three values again.
void InsertSettingsTest::storedValueEndsAtNul()
{
    const std::string nul(1, '\0');
    // The first value holds a NUL inside plain text and the second inside quotes. The reads give
    // "ab" and "k": the quotes are dropped along with everything after the NUL.
    WindowsFixture::writeBytes(fx->settingsFile(),
                               "[syoki]\r\ncyosaku=ab" + nul + "cd\r\nkaitou=\"k" + nul +
                                   "x\"\r\nkaihatu=h\r\n");
    fx->start();
    QCOMPARE(fieldEdits()[2]->text(), QStringLiteral("ab"));
    QCOMPARE(fieldEdits()[6]->text(), QStringLiteral("k"));
    QCOMPARE(fieldEdits()[8]->text(), QStringLiteral("h"));
    fieldEdits()[8]->setText(QStringLiteral("h2"));
    mainWindow()->close();
    // On failure the message shows the first box's text when a box appeared.
    QVERIFY2(fx->boxes.empty(), fx->boxes.empty() ? "" : qPrintable(fx->boxes[0].text));
    QCOMPARE(fx->ends, 1);
    // The store writes all three keys again, without the cut-off tails.
    QCOMPARE(WindowsFixture::bytesOf(fx->settingsFile()),
             "[syoki]\r\ncyosaku=ab\r\nkaitou=k\r\nkaihatu=h2\r\n"s);
}

QTEST_MAIN(InsertSettingsTest)
#include "insert_settings_test.moc"
