// Qt's own dialogs speak the user's language: run with LANG=ja_JP.UTF-8, the
// real save and open dialogs show Japanese buttons once the program has
// loaded Qt's translations.
#include "platform/system.h"
#include "widgets/dialogs.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

class TranslationTest : public QObject {
    Q_OBJECT

private slots:
    void dialogButtons_data();
    void dialogButtons();
};

void TranslationTest::dialogButtons_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QStringList>("buttons");
    QTest::newRow("save dialog") << int(widgets::FileDialogSetup::Kind::Save)
                                 << QStringList{QStringLiteral("保存(&S)"), QStringLiteral("キャンセル")};
    QTest::newRow("open dialog") << int(widgets::FileDialogSetup::Kind::Open)
                                 << QStringList{QStringLiteral("開く(&O)"), QStringLiteral("キャンセル")};
}

void TranslationTest::dialogButtons()
{
    QFETCH(int, kind);
    QFETCH(QStringList, buttons);
    // The system's first UI language must begin with "ja" (run with LANG=ja_JP.UTF-8); otherwise
    // the test stops here, before any translation is loaded.
    QCOMPARE(QLocale::system().uiLanguages().value(0).left(2), QStringLiteral("ja"));
    // This runs before the dialog is built, so the buttons are created with the translated texts.
    platform::installQtTranslations();

    QTemporaryDir dir;
    widgets::FileDialogSetup setup;
    setup.kind = widgets::FileDialogSetup::Kind(kind);
    setup.fileName = dir.filePath(QStringLiteral("Readme.txt"));
    setup.filters = {QStringLiteral("*.txt")};
    QStringList seen;
    // A zero-delay timer fires inside the modal loop that runFileDialog runs, once the dialog is
    // the active modal widget. It reads the buttons and then rejects the dialog, so the call
    // returns.
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        const auto* box = dialog->findChild<QDialogButtonBox*>();
        for (QAbstractButton* b : box->buttons())
            seen << b->text();
        dialog->reject();
    });
    // A rejected dialog is expected to give no result.
    QVERIFY(!widgets::runFileDialog(nullptr, setup));
    // Both lists are sorted, so the comparison does not depend on the order of the buttons in the
    // box.
    seen.sort();
    buttons.sort();
    QCOMPARE(seen, buttons);
}

int main(int argc, char** argv)
{
    // Without a display the offscreen platform is used, unless the caller set one.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    TranslationTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "translation_test.moc"
