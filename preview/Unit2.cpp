/*
 * Builds the preview window from a text box and a save button at fixed pixel positions, and
 * records the window in the global Form2. The button and the Ctrl+S action both call BitBtn1Click.
 * It asks for a file name in a save dialog and writes the text box's bytes to that file.
 */
#include "Unit2.h"

#include "TMemo.h"
#include "dialogs.h"
#include "errors.h"
#include "fileio.h"
#include "fonts.h"
#include "pictures.h"

#include <QAction>
#include <QPushButton>

TForm2* Form2 = nullptr;

TForm2::TForm2(QWidget* parent) : TForm(parent)
{
    Form2 = this;
    setObjectName(QStringLiteral("Form2"));
    setWindowTitle(QStringLiteral("Preview"));
    setFont(platform::pixelFont(platform::msPGothic(), 12));
    setClientSize(443, 342);

    Memo1 = new TMemo(client());
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setGeometry(8, 8, 425, 297);
    Memo1->setFont(platform::pixelFont(platform::msGothic(), 11));

    BitBtn1 = new QPushButton(QStringLiteral("保存"), client());
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn1->setGeometry(8, 316, 73, 21);
    BitBtn1->setAutoDefault(false);
    BitBtn1->setIcon(pictures::saveGlyph());
    BitBtn1->setIconSize({16, 16});
    BitBtn1->setToolTip(QStringLiteral("名前を付けて保存 (Ctrl+S)"));
    connect(BitBtn1, &QPushButton::clicked, this, platform::handler(this, &TForm2::BitBtn1Click));

    // Ctrl+S saves from anywhere in the window, as the button does.
    saveShortcut = new QAction(this);
    saveShortcut->setObjectName(QStringLiteral("saveShortcut"));
    saveShortcut->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
    saveShortcut->setShortcutContext(Qt::WindowShortcut);
    addAction(saveShortcut);
    connect(saveShortcut, &QAction::triggered, this, platform::handler(this, &TForm2::BitBtn1Click));

    // Tab goes from the text box to the button, and the text box holds the focus when the window
    // opens.
    setTabOrder(Memo1, BitBtn1);
    Memo1->setFocus();
}

TForm2::~TForm2()
{
    // Another window may have been built since and taken over Form2; only the window it names
    // clears it.
    if (Form2 == this)
        Form2 = nullptr;
}

void TForm2::BitBtn1Click(QObject*)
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
    // An empty result means no path was chosen, so nothing is written.
    if (!path)
        return;
    platform::writeWholeFile(*path, Memo1->textBytes());
}
