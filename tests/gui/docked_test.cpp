// The preview docked in the main window, as on Wayland (BUNZORA_PREVIEW=docked
// gives it on any platform): to the right of the form, the main window
// widening to hold it, with the same controls and commands as the preview
// window of its own, and never over any part of the form.
#include "tests/common/darkpalette.h"
#include "tests/gui/fixture.h"

#include <QScopeGuard>
#include <QWindow>

namespace {

std::string previewBytes()
{
    return previewWindow()->previewBox->textBytes();
}

// Every control of the form, in the main window's coordinates.
std::vector<std::pair<QString, QRect>> formControls()
{
    std::vector<std::pair<QString, QRect>> rects;
    QWidget* form = mainWindow()->client();
    for (QWidget* w : form->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        rects.push_back({w->objectName(), QRect(w->mapTo(mainWindow(), QPoint(0, 0)), w->size())});
    return rects;
}

void typeInto(QWidget* w, const QString& text)
{
    for (QChar ch : text)
        QTest::sendKeyEvent(QTest::Click, w, Qt::Key_unknown, QString(ch), Qt::NoModifier);
}

}  // namespace

class DockedTest : public QObject {
    Q_OBJECT

    std::unique_ptr<WindowsFixture> fx;

private slots:
    void init()
    {
        fx = std::make_unique<WindowsFixture>();
        fx->start();
    }
    void cleanup() { fx.reset(); }

    void placementFollowsTheSetting_data();
    void placementFollowsTheSetting();
    void createShowsItBesideTheFormUncovered();
    void sameCommandsAsTheWindow();
    void keysInsideTheDockedPreview();
    void draftKeepsAndRestoresIt();
    void pictures();
};

void DockedTest::placementFollowsTheSetting_data()
{
    QTest::addColumn<QString>("setting");
    QTest::addColumn<bool>("docked");
    // This suite runs with BUNZORA_PREVIEW=docked; the default on this
    // (offscreen) platform, like X11's, is the window of its own.
    QTest::newRow("docked") << QStringLiteral("docked") << true;
    QTest::newRow("Docked, blanks") << QStringLiteral(" Docked ") << true;
    QTest::newRow("window") << QStringLiteral("window") << false;
    QTest::newRow("unset") << QString() << false;
    QTest::newRow("unknown word") << QStringLiteral("beside") << false;
}

void DockedTest::placementFollowsTheSetting()
{
    QFETCH(QString, setting);
    QFETCH(bool, docked);
    const QByteArray before = qgetenv("BUNZORA_PREVIEW");
    const auto restore = qScopeGuard([&] { qputenv("BUNZORA_PREVIEW", before); });
    if (setting.isNull())
        qunsetenv("BUNZORA_PREVIEW");
    else
        qputenv("BUNZORA_PREVIEW", setting.toUtf8());
    fx->start();
    QCOMPARE(previewWindow()->isDocked(), docked);
    QCOMPARE(previewWindow()->isWindow(), !docked);
    QCOMPARE(previewWindow()->window(), docked ? static_cast<QWidget*>(mainWindow()) : previewWindow());
}

void DockedTest::createShowsItBesideTheFormUncovered()
{
    QVERIFY(previewWindow()->isDocked());
    QVERIFY(!previewWindow()->isVisible());
    const QSize before = mainWindow()->size();
    const QRect form(mainWindow()->client()->mapTo(mainWindow(), QPoint(0, 0)),
                     mainWindow()->client()->size());
    QCOMPARE(form.size(), QSize(443, 476));

    for (int round = 1; round <= 2; ++round) {
        explanationBox()->setTextBytes("abc");
        fieldEdits()[0]->setFocus();
        QTest::keyClick(fieldEdits()[0], Qt::Key_Return);
        QTRY_VERIFY(previewWindow()->isVisible());
        QCoreApplication::processEvents();

        // One window, wider by the preview, the form where it was.
        QCOMPARE(QApplication::activeWindow(), static_cast<QWidget*>(mainWindow()));
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(explanationBox()));
        QCOMPARE(mainWindow()->height(), before.height());
        QCOMPARE(mainWindow()->width(), before.width() + 443);
        QCOMPARE(
            QRect(mainWindow()->client()->mapTo(mainWindow(), QPoint(0, 0)), mainWindow()->client()->size()),
            form);
        // The preview to the right of the form, tops level, whole inside
        // the window and over no control of the form.
        const QRect preview(previewWindow()->mapTo(mainWindow(), QPoint(0, 0)), previewWindow()->size());
        QCOMPARE(preview, QRect(form.right() + 1, form.top(), 443, 476));
        QVERIFY(mainWindow()->rect().contains(preview));
        for (const auto& [name, rect] : formControls())
            QVERIFY2(!rect.intersects(preview), qPrintable(name));
        QCOMPARE(previewBytes().substr(previewBytes().size() - kSig.size() - 7), "abc\r\n\r\n" + kSig);

        // Typing on lands in the explanation box.
        typeInto(QApplication::focusWidget(), QStringLiteral("zz"));
        QVERIFY(explanationBox()->toPlainText().endsWith(QStringLiteral("zz")));
    }
}

void DockedTest::sameCommandsAsTheWindow()
{
    // The same controls by the same names.
    QCOMPARE(previewWindow()->objectName(), QStringLiteral("Form2"));
    QCOMPARE(previewWindow()->previewBox, previewWindow()->findChild<TextBox*>(QStringLiteral("Memo1")));
    QCOMPARE(previewWindow()->saveButton,
             previewWindow()->findChild<QPushButton*>(QStringLiteral("BitBtn1")));

    // No Ctrl+S before there is a preview.
    const int dialogs = widgets::dialogseam::runCount();
    widgets::dialogseam::setNextAnswer(std::nullopt);
    explanationBox()->setFocus();
    QTest::keyClick(explanationBox(), Qt::Key_S, Qt::ControlModifier);
    QCOMPARE(widgets::dialogseam::runCount(), dialogs);

    WindowsFixture::setField(1, "Tool");
    createButton()->click();
    QTRY_VERIFY(previewWindow()->isVisible());
    const std::string composed = previewBytes();

    // Ctrl+S from the form saves the preview, through the save dialog.
    const QString out = fx->path(QStringLiteral("Readme.txt"));
    widgets::dialogseam::setNextAnswer(out);
    QTest::keyClick(explanationBox(), Qt::Key_S, Qt::ControlModifier);
    QCOMPARE(WindowsFixture::bytesOf(out), composed);

    // An edit in the preview, then create: the new text replaces it as one
    // edit the undo takes back; the modified state is cleared.
    previewWindow()->previewBox->setFocus();
    previewWindow()->previewBox->moveCursor(QTextCursor::End);
    typeInto(previewWindow()->previewBox, QStringLiteral("edited"));
    QVERIFY(previewWindow()->previewBox->document()->isModified());
    createButton()->click();
    QCOMPARE(previewBytes(), composed);
    QVERIFY(!previewWindow()->previewBox->document()->isModified());
    previewWindow()->previewBox->undo();
    QCOMPARE(previewBytes(), composed + "edited");

    // The save button saves what is shown, edits included.
    const QString edited = fx->path(QStringLiteral("edited.txt"));
    WindowsFixture::save(edited);
    QCOMPARE(WindowsFixture::bytesOf(edited), composed + "edited");
    QVERIFY(fx->boxes.empty());
}

void DockedTest::keysInsideTheDockedPreview()
{
    createButton()->click();
    QTRY_VERIFY(previewWindow()->isVisible());

    // Tab goes on from the last insertion button into the preview, then back
    // to the first field.
    insertButtons()[5]->setFocus();
    const std::vector<QWidget*> chain{previewWindow()->previewBox, previewWindow()->saveButton,
                                      fieldEdits()[0]};
    for (QWidget* next : chain) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), next);
    }
    QTest::keyClick(fieldEdits()[0], Qt::Key_Backtab);
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(previewWindow()->saveButton));

    // Esc in the preview closes nothing; Enter there makes a line break.
    const std::string before = previewBytes();
    previewWindow()->previewBox->setFocus();
    previewWindow()->previewBox->moveCursor(QTextCursor::End);
    QTest::keyClick(previewWindow()->previewBox, Qt::Key_Escape);
    QTest::keyClick(previewWindow()->previewBox, Qt::Key_Return);
    QCOMPARE(fx->ends, 0);
    QVERIFY(mainWindow()->isVisible());
    QCOMPARE(previewBytes(), before + "\r\n");
    QCOMPARE(WindowsFixture::bytesOf(fx->settingsFile()), std::string());

    // Esc in a field of the form still closes the program.
    fieldEdits()[2]->setFocus();
    QTest::keyClick(fieldEdits()[2], Qt::Key_Escape);
    QCOMPARE(fx->ends, 1);
}

void DockedTest::draftKeepsAndRestoresIt()
{
    WindowsFixture::setField(1, "Tool");
    createButton()->click();
    QTRY_VERIFY(previewWindow()->isVisible());
    previewWindow()->previewBox->moveCursor(QTextCursor::End);
    typeInto(previewWindow()->previewBox, QStringLiteral("kept"));
    const std::string shown = previewBytes();

    // The close path keeps the draft, the docked preview with it.
    mainWindow()->close();
    QCOMPARE(fx->ends, 1);
    fx->start();
    QVERIFY(!previewWindow()->isVisible());
    emit fileMenu()->aboutToShow();
    QVERIFY(!draftMenu()->actions().isEmpty());
    draftMenu()->actions().first()->trigger();
    QCOMPARE(fieldEdits()[0]->text(), QStringLiteral("Tool"));
    QCOMPARE(previewBytes(), shown);
    QVERIFY(previewWindow()->isVisible());
    QCOMPARE(mainWindow()->width(), 443 * 2);
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(explanationBox()));
}

void DockedTest::pictures()
{
    // For a person to look at: the docked preview in a light and a dark theme.
    const QPalette light = QApplication::palette();
    for (const bool dark : {false, true}) {
        QApplication::setPalette(dark ? darkPalette() : light);
        fx->start();
        const QStringList values{QStringLiteral("テキスト整形"), QStringLiteral("1.10"),
                                 QStringLiteral("山田 太郎")};
        for (int i = 0; i < values.size(); ++i)
            fieldEdits()[std::size_t(i)]->setText(values[i]);
        explanationBox()->setPlainText(QStringLiteral("行をそろえます。"));
        createButton()->click();
        QTRY_VERIFY(previewWindow()->isVisible());
        renderWindow(mainWindow(), dark ? QStringLiteral("docked-dark") : QStringLiteral("docked-light"));
    }
    QApplication::setPalette(light);
}

QTEST_MAIN(DockedTest)
#include "docked_test.moc"
