// What the program asks of the input method on entry, read at the seam: each
// field and the explanation box ask for the mode the field table gives, once
// per entry, by every route. (With the real fcitx5 and Mozc: tests/ime.)
#include "platform/inputmethod.h"
#include "tests/windows/fixture.h"

using readme::InputMethod;
namespace seam = platform::inputmethodseam;

class InputMethodTest : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        fx = std::make_unique<WindowsFixture>();
        fx->start();
    }
    void cleanup() { fx.reset(); }

    void eachControlAsksForItsMode_data();
    void eachControlAsksForItsMode();

private:
    std::unique_ptr<WindowsFixture> fx;
};

void InputMethodTest::eachControlAsksForItsMode_data()
{
    QTest::addColumn<int>("control");  // 0..8 the fields, 9 the explanation box
    QTest::addColumn<bool>("on");
    const bool on[] = {true, false, true, true, false, false, true, true, true, true};
    for (int i = 0; i < 10; ++i)
        QTest::addRow("%s", i < 9 ? qPrintable(QStringLiteral("Edit%1").arg(i + 1)) : "Memo1") << i << on[i];
}

void InputMethodTest::eachControlAsksForItsMode()
{
    QFETCH(int, control);
    QFETCH(bool, on);
    const auto widget = [](int i) -> QWidget* {
        return i < 9 ? static_cast<QWidget*>(fieldEdits()[static_cast<std::size_t>(i)]) : explanationBox();
    };
    const InputMethod wanted = on ? InputMethod::On : InputMethod::Off;
    for (const Qt::FocusReason route :
         {Qt::TabFocusReason, Qt::BacktabFocusReason, Qt::MouseFocusReason, Qt::OtherFocusReason}) {
        // From a neighbour that asks for the other mode where there is one.
        widget(control == 1 ? 0 : 1)->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), widget(control == 1 ? 0 : 1));
        QCoreApplication::processEvents();
        const int before = seam::requestCount();
        widget(control)->setFocus(route);
        QTRY_COMPARE(seam::requestCount(), before + 1);
        QVERIFY(seam::lastRequest() == wanted);
    }
    // The window's activation gives the focus back to the control: asked again.
    const int before = seam::requestCount();
    QWidget other;
    other.show();
    other.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&other));
    mainWindow()->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(mainWindow()));
    QTRY_COMPARE(seam::requestCount(), before + 1);
    QVERIFY(seam::lastRequest() == wanted);
}

QTEST_MAIN(InputMethodTest)
#include "inputmethod_test.moc"
