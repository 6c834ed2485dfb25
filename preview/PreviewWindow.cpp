#include "preview/PreviewWindow.h"

#include "platform/boxes.h"
#include "platform/dialogs.h"
#include "platform/errors.h"
#include "platform/fileio.h"
#include "platform/fonts.h"
#include "platform/textbox.h"
#include "resources/pictures.h"

#include <QAction>
#include <QPushButton>

PreviewWindow::PreviewWindow(QWidget* parent) : BaseWindow(parent)
{
    setObjectName(QStringLiteral("Form2"));
    setWindowTitle(kTitle);
    setFont(platform::pixelFont(platform::msPGothic(), 12));
    setClientSize(443, 342);

    previewBox = new TextBox(client());
    previewBox->setObjectName(QStringLiteral("Memo1"));
    previewBox->setGeometry(8, 8, 425, 297);
    previewBox->setFont(platform::pixelFont(platform::msGothic(), 11));
    previewBox->setAccessibleName(QStringLiteral("説明書のプレビュー"));

    saveButton = new QPushButton(QStringLiteral("保存"), client());
    saveButton->setObjectName(QStringLiteral("BitBtn1"));
    saveButton->setGeometry(8, 316, 73, 21);
    saveButton->setAutoDefault(false);
    saveButton->setIcon(pictures::saveGlyph());
    saveButton->setIconSize({16, 16});
    saveButton->setToolTip(QStringLiteral("名前を付けて保存 (Ctrl+S)"));
    connect(saveButton, &QPushButton::clicked, this, platform::handler(this, &PreviewWindow::saveReadme));

    // Ctrl+S saves from anywhere in the window, as the button does.
    saveShortcut = new QAction(this);
    saveShortcut->setObjectName(QStringLiteral("saveShortcut"));
    saveShortcut->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
    saveShortcut->setShortcutContext(Qt::WindowShortcut);
    addAction(saveShortcut);
    connect(saveShortcut, &QAction::triggered, this, platform::handler(this, &PreviewWindow::saveReadme));

    setTabOrder(previewBox, saveButton);
    previewBox->setFocus();
}

void PreviewWindow::saveReadme()
{
    // The dialog's settings are set afresh for every save, so each one starts
    // from the name "Readme.txt".
    platform::FileDialogSetup setup;
    setup.kind = platform::FileDialogSetup::Kind::Save;
    setup.title = QStringLiteral("名前を付けて保存");
    setup.fileName = QStringLiteral("Readme.txt");
    setup.filters = {QStringLiteral("*.txt")};
    setup.confirmOverwrite = true;
    const std::optional<QString> path = platform::runFileDialog(this, setup);
    if (!path)
        return;
    const QStringList leftovers = platform::writeWholeFile(*path, previewBox->textBytes());
    emit saved(*path);
    for (const QString& text : leftovers)
        platform::showMessageBox(text);
}
