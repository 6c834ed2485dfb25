#include "preview/PreviewWindow.h"

#include "bridge/fileio.h"
#include "resources/pictures.h"
#include "widgets/access.h"
#include "widgets/boxes.h"
#include "widgets/dialogs.h"
#include "widgets/errors.h"
#include "widgets/fonts.h"
#include "widgets/textbox.h"

#include <QAction>
#include <QFileInfo>
#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMainWindow>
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
    widgets::drawFocusRingInside(saveButton);
    previewBox->setFocus();
}

PreviewWindow::Placement PreviewWindow::placementHere()
{
    const QString chosen = qEnvironmentVariable("BUNZORA_PREVIEW").trimmed().toLower();
    if (chosen == QLatin1String("window"))
        return Placement::OwnWindow;
    if (chosen == QLatin1String("docked"))
        return Placement::Docked;
    // A Wayland client cannot place its windows: the compositor puts a new
    // one where it likes, over the form on some desktops.
    return QGuiApplication::platformName().startsWith(QLatin1String("wayland")) ? Placement::Docked
                                                                                : Placement::OwnWindow;
}

void PreviewWindow::attachTo(QMainWindow* main)
{
    if (placementHere() != Placement::Docked)
        return;
    docked_ = true;
    // The form and the preview side by side, tops aligned, in one row that
    // takes the form's place in the main window. The main window's size
    // follows its contents: it widens when the preview shows.
    QWidget* form = main->takeCentralWidget();
    auto* row = new QWidget(main);
    row->setObjectName(QStringLiteral("formAndPreview"));
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    setParent(row, Qt::Widget);
    hide();
    layout->addWidget(form, 0, Qt::AlignTop);
    layout->addWidget(this, 0, Qt::AlignTop);
    main->setCentralWidget(row);

    // As high as the form, the save button level with the create button; a
    // sunken line along the form's edge.
    setClientSize(443, 476);
    previewBox->setGeometry(8, 8, 425, 431);
    saveButton->setGeometry(8, 448, 73, 21);
    auto* edge = new QFrame(client());
    edge->setObjectName(QStringLiteral("formEdge"));
    edge->setFrameStyle(QFrame::VLine | QFrame::Sunken);
    edge->setGeometry(0, 0, 2, 476);
}

QString PreviewWindow::whereToFindIt() const
{
    return docked_ ? QStringLiteral("フォームの右に表示しています（Tab で移れます。保存は Ctrl+S）")
                   : QStringLiteral("プレビューウィンドウに表示しています"
                                    "（ウィンドウの切り替えで移れます。保存は Ctrl+S）");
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
    if (docked_) {
        show();
        return;
    }
    const QRect outer = beside->frameGeometry();
    move(x(), outer.top());
    move(outer.left() + outer.width(), outer.top());
    // Shown and brought to the front; the activation that showing would give
    // it is handed straight back to the window that asked (showInactive), so
    // this window never takes the keyboard: on X11 it would take it only
    // once mapped, after the create command, and keep it.
    showInactive();
}

void PreviewWindow::keyPressEvent(QKeyEvent* event)
{
    // Esc does nothing here, as in any window but the main one; docked, it
    // would otherwise go on to the main window, where it closes the program.
    if (event->key() == Qt::Key_Escape && !(event->modifiers() & ~Qt::KeypadModifier)) {
        event->accept();
        return;
    }
    BaseWindow::keyPressEvent(event);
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
    // After the dialog a screen reader reads the preview again: the saved
    // file is told in words.
    widgets::announce(window(), QStringLiteral("「%1」に保存しました。").arg(QFileInfo(*path).fileName()));
    if (leftovers)
        widgets::showMessageBox(*leftovers);
}
