#include "preview/PreviewWindow.h"

#include "bridge/fileio.h"
#include "resources/pictures.h"
#include "widgets/boxes.h"
#include "widgets/dialogs.h"
#include "widgets/errors.h"
#include "widgets/fonts.h"
#include "widgets/textbox.h"

#include <QAction>
#include <QPushButton>

PreviewWindow::PreviewWindow(QWidget* parent) : BaseWindow(parent)
{
    setObjectName(QStringLiteral("Form2"));
    setWindowTitle(kTitle);
    setFont(widgets::pixelFont(widgets::msPGothic(), 12));
    setClientSize(443, 342);

    previewBox = new TextBox(client());
    previewBox->setObjectName(QStringLiteral("Memo1"));
    previewBox->setGeometry(8, 8, 425, 297);
    previewBox->setFont(widgets::pixelFont(widgets::msGothic(), 11));
    previewBox->setAccessibleName(QStringLiteral("説明書のプレビュー"));

    saveButton = new QPushButton(QStringLiteral("保存"), client());
    saveButton->setObjectName(QStringLiteral("BitBtn1"));
    saveButton->setGeometry(8, 316, 73, 21);
    saveButton->setAutoDefault(false);
    saveButton->setIcon(pictures::saveGlyph());
    saveButton->setIconSize({16, 16});
    saveButton->setToolTip(QStringLiteral("名前を付けて保存 (Ctrl+S)"));
    connect(saveButton, &QPushButton::clicked, this, widgets::handler(this, &PreviewWindow::saveReadme));

    // Ctrl+S saves from anywhere in the window, as the button does.
    saveShortcut = new QAction(this);
    saveShortcut->setObjectName(QStringLiteral("saveShortcut"));
    saveShortcut->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
    saveShortcut->setShortcutContext(Qt::WindowShortcut);
    addAction(saveShortcut);
    connect(saveShortcut, &QAction::triggered, this, widgets::handler(this, &PreviewWindow::saveReadme));

    setTabOrder(previewBox, saveButton);
    previewBox->setFocus();
}

void PreviewWindow::present(const std::string& text, const QWidget* beside)
{
    // A text nobody edited is set with no history, so a large text is not
    // kept twice for nothing.
    if (previewBox->document()->isModified())
        previewBox->replaceAllBytes(text);
    else
        previewBox->setTextBytes(text);
    previewBox->document()->setModified(false);
    setWindowTitle(kTitle);
    showBeside(beside);
}

void PreviewWindow::restore(const std::string& text)
{
    previewBox->setTextBytes(text);
    previewBox->document()->setModified(!text.empty());
}

void PreviewWindow::showBeside(const QWidget* beside)
{
    const QRect outer = beside->frameGeometry();
    move(x(), outer.top());
    move(outer.left() + outer.width(), outer.top());
    // Shown and brought to the front; the activation that showing would give
    // it is handed straight back to the window that asked (showInactive), so
    // this window never takes the keyboard: on X11 it would take it only
    // once mapped, after the create command, and keep it.
    showInactive();
}

void PreviewWindow::saveReadme()
{
    // The dialog's settings are set afresh for every save, so each one starts
    // from the name "Readme.txt".
    widgets::FileDialogSetup setup;
    setup.kind = widgets::FileDialogSetup::Kind::Save;
    setup.title = QStringLiteral("名前を付けて保存");
    setup.fileName = QStringLiteral("Readme.txt");
    setup.filters = {QStringLiteral("*.txt")};
    setup.confirmOverwrite = true;
    const std::optional<QString> path = widgets::runFileDialog(this, setup);
    if (!path)
        return;
    const std::optional<QString> leftovers = bridge::writeWholeFile(*path, previewBox->textBytes());
    emit saved(*path);
    if (leftovers)
        widgets::showMessageBox(*leftovers);
}
