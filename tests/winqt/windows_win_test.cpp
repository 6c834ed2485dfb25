// The window program on Windows: bunzora.exe's own windows, run under Wine
// with Qt's windows platform, driven as on Linux through the shared fixture.
// What matters on Windows: create and the focus back to the explanation,
// save and reopen byte for byte (a Japanese file name), the insertion
// buttons, the settings file where it belongs, the about window, Esc, the
// input method's state on entering each field, read back from the window's
// input context with ImmGetOpenStatus, and the notification after create.
#include "tests/windows/fixture.h"

#include "core/document.h"
#include "readme/readme.h"

#include <QAccessible>
#include <QDate>
#include <QTimer>

#include <windows.h>

#include <imm.h>  // after windows.h, which it needs

using namespace std::string_literals;

namespace {

// The open status of the input context of a window, as the language bar shows
// it; -1 when the window has no context.
int imeOpenStatus(QWidget* window)
{
    const auto hwnd = reinterpret_cast<HWND>(window->winId());
    const HIMC context = ImmGetContext(hwnd);
    if (!context)
        return -1;
    const int open = ImmGetOpenStatus(context) ? 1 : 0;
    ImmReleaseContext(hwnd, context);
    return open;
}

// The object id a UI Automation client asks a window for (UiaRootObjectId).
constexpr LPARAM kUiaRootObjectId = -25;

}  // namespace

class WindowsOnWindowsTest : public QObject {
    Q_OBJECT

    std::unique_ptr<WindowsFixture> fx;

private slots:
    void init()
    {
        fx = std::make_unique<WindowsFixture>();
        platform::setTodayHook([] { return QDate(2026, 12, 14); });
        fx->start();
    }
    void cleanup()
    {
        fx.reset();
        platform::setTodayHook({});
    }

    void createGivesTheReadmeAndTheFocusBack()
    {
        for (int n = 1; n <= 9; ++n)
            WindowsFixture::setField(n, "value " + std::to_string(n));
        explanationBox()->setPlainText(QStringLiteral("説明の一行目\n二行目"));
        explanationBox()->setFocus();
        QTest::mouseClick(createButton(), Qt::LeftButton);

        QVERIFY(previewWindow()->isVisible());
        readme::FieldValues values;
        for (int n = 1; n <= 9; ++n)
            values[static_cast<std::size_t>(n - 1)] = "value " + std::to_string(n);
        std::string explanation = bridge::sjisqt::encode(QStringLiteral("説明の一行目\r\n二行目"));
        QCOMPARE(previewWindow()->previewBox->textBytes(), core::createReadme(values, explanation));
        // The preview sits against the main window's right edge and the
        // keyboard stays in the explanation.
        QCOMPARE(previewWindow()->frameGeometry().left(), mainWindow()->frameGeometry().right() + 1);
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(explanationBox()));
        renderWindow(mainWindow(), QStringLiteral("windows-main"));
        renderWindow(previewWindow(), QStringLiteral("windows-preview"));
    }

    void saveAndReopenByteForByte()
    {
        WindowsFixture::setField(1, bridge::sjisqt::encode(QStringLiteral("文空")));
        WindowsFixture::setField(2, "1.10");
        explanationBox()->setPlainText(QStringLiteral("■ 特長\n表\\示"));
        QTest::mouseClick(createButton(), Qt::LeftButton);
        const QString file = fx->path(QStringLiteral("説明書.txt"));
        WindowsFixture::save(file);
        QVERIFY2(fx->boxes.empty(), qPrintable(fx->boxes.empty() ? QString() : fx->boxes.front().text));
        const std::string saved = WindowsFixture::bytesOf(file);
        QCOMPARE(saved, previewWindow()->previewBox->textBytes());
        QVERIFY(saved.find("\r\n") != std::string::npos);

        for (QLineEdit* e : fieldEdits())
            e->clear();
        explanationBox()->clear();
        WindowsFixture::open(file);
        QCOMPARE(fieldEdits()[0]->text(), QStringLiteral("文空"));
        QCOMPARE(fieldEdits()[1]->text(), QStringLiteral("1.10"));
        QTest::mouseClick(createButton(), Qt::LeftButton);
        QCOMPARE(previewWindow()->previewBox->textBytes(), saved);
    }

    void insertionButtons()
    {
        const std::array<QString, 6> inserted = {QStringLiteral("■"),          QStringLiteral("●"),
                                                 QStringLiteral("【】"),       QStringLiteral("※"),
                                                 QStringLiteral("2026/12/14"), QStringLiteral("Ver")};
        QString expected;
        for (std::size_t i = 0; i < inserted.size(); ++i) {
            QTest::mouseClick(insertButtons()[i], Qt::LeftButton);
            expected += inserted[i];
            QCOMPARE(explanationBox()->toPlainText(), expected);
        }
    }

    void settingsBesideAWritableProgram()
    {
        WindowsFixture::setField(3, bridge::sjisqt::encode(QStringLiteral("著作者")));
        QVERIFY(mainWindow()->close());
        const std::string ini = WindowsFixture::bytesOf(fx->settingsFile());
        QVERIFY2(ini.find("[syoki]\r\n") == 0, ini.c_str());
        QVERIFY(ini.find(bridge::sjisqt::encode(QStringLiteral("著作者"))) != std::string::npos);
    }

    void aboutWindowShowsTheVersion()
    {
        QString version;
        QTimer::singleShot(0, this, [&] {
            QTRY_VERIFY(aboutDialog() && aboutDialog()->isVisible());
            version = aboutDialog()->versionLabel->text();
            aboutDialog()->accept();
        });
        aboutAction()->trigger();
        QVERIFY2(version.contains(QStringLiteral(BUNZORA_VERSION)), qPrintable(version));
    }

    void escInAFieldEndsTheProgram()
    {
        fieldEdits()[3]->setFocus();
        QTest::keyClick(fieldEdits()[3], Qt::Key_Escape);
        QCOMPARE(fx->ends, 1);
        QVERIFY(QFile::exists(fx->settingsFile()));
    }

    void inputMethodOnEntry()
    {
        // The field table's modes: Japanese in the name, holder, purpose,
        // extraction, kind, development environment and the explanation;
        // plain letters in the version, environment and date.
        QWidget* window = mainWindow();
        if (imeOpenStatus(window) < 0)
            QSKIP("this system gives the window no input context");
        for (int n = 1; n <= 9; ++n) {
            QLineEdit* field = fieldEdits()[static_cast<std::size_t>(n - 1)];
            const bool on =
                readme::kFields[static_cast<std::size_t>(n - 1)].inputMethod == readme::InputMethod::On;
            QTest::mouseClick(field, Qt::LeftButton);
            QTRY_COMPARE(imeOpenStatus(window), on ? 1 : 0);
        }
        QTest::mouseClick(explanationBox()->viewport(), Qt::LeftButton);
        QTRY_COMPARE(imeOpenStatus(window), 1);
    }

    // After create a screen reader on Windows is told through the system's
    // notification event, which Qt's bridge raises for a value change that
    // carries a text: that change, with the message, from the unseen notice.
    void createIsAnnounced()
    {
        // A screen reader's first request switches Qt's bridge on.
        SendMessageW(reinterpret_cast<HWND>(mainWindow()->winId()), WM_GETOBJECT, 0, kUiaRootObjectId);
        QVERIFY(QAccessible::isActive());
        // Once through the system's own UI Automation, then once logged.
        QTest::mouseClick(createButton(), Qt::LeftButton);
        static std::vector<std::pair<QObject*, QString>> told;
        told.clear();
        QAccessible::installUpdateHandler([](QAccessibleEvent* e) {
            if (e->type() == QAccessible::ValueChanged) {
                const QVariant value = static_cast<QAccessibleValueChangeEvent*>(e)->value();
                if (value.typeId() == QMetaType::QString)
                    told.emplace_back(e->object(), value.toString());
            }
        });
        QTest::mouseClick(createButton(), Qt::LeftButton);
        QAccessible::installUpdateHandler(nullptr);

        QCOMPARE(told.size(), std::size_t{1});
        QCOMPARE(told.front().first,
                 static_cast<QObject*>(mainWindow()->findChild<QWidget*>(QStringLiteral("notice"))));
        QVERIFY2(told.front().second.startsWith(QStringLiteral("説明書を作成しました")),
                 qPrintable(told.front().second));
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(explanationBox()));
    }
};

QTEST_MAIN(WindowsOnWindowsTest)
#include "windows_win_test.moc"
