#include "Unit1.h"

#include "AboutFrm.h"
#include "TMemo.h"
#include "Unit2.h"
#include "boxes.h"
#include "colours.h"
#include "dialogs.h"
#include "errors.h"
#include "fileio.h"
#include "fonts.h"
#include "inifile.h"
#include "pictures.h"
#include "readme.h"
#include "sjis.h"
#include "system.h"
#include "textfit.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QSessionManager>

#include <vector>

TForm1* Form1 = nullptr;

namespace {

constexpr int kFieldMaxBytes = 46;
const QString kSection = QStringLiteral("syoki");

QLabel* makePanel(QWidget* parent, const QString& name, const QString& caption, int top)
{
    auto* panel = new QLabel(caption, parent);
    panel->setObjectName(name);
    panel->setGeometry(8, top, 81, 20);
    panel->setFont(platform::pixelFont(platform::msGothic(), 12));
    panel->setAlignment(Qt::AlignCenter);
    panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    panel->setLineWidth(1);
    platform::applyFixedColours(panel);
    panel->setFocusPolicy(Qt::NoFocus);
    return panel;
}

QPushButton* makeButton(QWidget* parent, const QString& name, const QString& caption, QRect geometry,
                        const QString& hint = {})
{
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(name);
    button->setGeometry(geometry);
    button->setAutoDefault(false);
    if (!hint.isEmpty())
        button->setToolTip(hint);
    return button;
}

// A setting's value as the bytes the format works on.
readme::FieldValues fieldBytes(const std::array<QLineEdit*, 9>& edits)
{
    readme::FieldValues values;
    for (std::size_t i = 0; i < edits.size(); ++i)
        values[i] = sjis::encode(edits[i]->text());
    return values;
}

QString listIndexError(int index)
{
    return QStringLiteral("List index out of bounds (%1)").arg(index);
}

}  // namespace

TForm1::TForm1(QWidget* parent) : TForm(parent)
{
    Form1 = this;
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("Bunzora"));
    setWindowIcon(pictures::windowIcon());
    setFont(platform::pixelFont(platform::msPGothic(), 12));

    // The menu bar sits above the client area.
    MainMenu1 = new QMenuBar(this);
    MainMenu1->setObjectName(QStringLiteral("MainMenu1"));
    setMenuBar(MainMenu1);
    File1 = MainMenu1->addMenu(QStringLiteral("ファイル(&F)"));
    File1->setObjectName(QStringLiteral("File1"));
    File1->menuAction()->setObjectName(QStringLiteral("File1"));
    Open1 = File1->addAction(QStringLiteral("開く(&O)"));
    Open1->setObjectName(QStringLiteral("Open1"));
    // Shown beside the caption in the menu, as "Ctrl+O".
    Open1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_O));
    N1 = File1->addSeparator();
    N1->setObjectName(QStringLiteral("N1"));
    Exit1 = File1->addAction(QStringLiteral("終了(&X)"));
    Exit1->setObjectName(QStringLiteral("Exit1"));
    About1 = MainMenu1->addAction(QStringLiteral("ﾊﾞｰｼﾞｮﾝ情報(&V)"));
    About1->setObjectName(QStringLiteral("About1"));

    setClientSize(443, 476);
    QWidget* area = client();

    // The nine fields and their label panels, driven by the field table.
    for (int i = 0; i < readme::kFieldCount; ++i) {
        const readme::Field& field = readme::kFields[static_cast<std::size_t>(i)];
        const int top = 4 + 28 * i;
        Panel[static_cast<std::size_t>(i)] =
            makePanel(area, QStringLiteral("Panel%1").arg(i + 1), sjis::decode(field.label), top);
        auto* edit = new QLineEdit(area);
        edit->setObjectName(QStringLiteral("Edit%1").arg(i + 1));
        edit->setGeometry(100, top, 335, 20);
        edit->setFont(platform::pixelFont(platform::msGothic(), 12));
        edit->setAttribute(Qt::WA_InputMethodEnabled, true);
        if (field.inputMethod == readme::InputMethod::Off)
            edit->setInputMethodHints(Qt::ImhPreferLatin);
        platform::makeShiftJisField(edit, kFieldMaxBytes);
        Edit[static_cast<std::size_t>(i)] = edit;
    }
    Panel[9] = makePanel(area, QStringLiteral("Panel10"), sjis::decode(readme::kExplanationLabel), 256);

    Memo1 = new TMemo(area);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setGeometry(8, 284, 425, 121);
    Memo1->setFont(platform::pixelFont(platform::msGothic(), 11));
    Memo1->setAttribute(Qt::WA_InputMethodEnabled, true);

    Button[1] = makeButton(area, QStringLiteral("Button2"), QStringLiteral("■"), {8, 416, 25, 25},
                           QStringLiteral("■を挿入します"));
    Button[2] = makeButton(area, QStringLiteral("Button3"), QStringLiteral("●"), {32, 416, 25, 25},
                           QStringLiteral("●を挿入します"));
    Button[3] = makeButton(area, QStringLiteral("Button4"), QStringLiteral("【 】"), {56, 416, 25, 25},
                           QStringLiteral("【 】を挿入します"));
    Button[4] = makeButton(area, QStringLiteral("Button5"), QStringLiteral("※"), {80, 416, 25, 25},
                           QStringLiteral("※を挿入します"));
    Button[5] = makeButton(area, QStringLiteral("Button6"), QStringLiteral("日付"), {104, 416, 33, 25},
                           QStringLiteral("日付を挿入します"));
    Button[6] = makeButton(area, QStringLiteral("Button7"), QStringLiteral("Ver"), {136, 416, 25, 25},
                           QStringLiteral("Verを挿入します"));
    Button[0] = makeButton(area, QStringLiteral("Button1"), QStringLiteral("仕切線挿入"), {8, 448, 73, 21});
    // "【 】" is the widest caption for its 25 pixels.
    for (QPushButton* b : Button)
        platform::fitCaption(b);

    const QFont bold = platform::pixelFont(platform::msPGothic(), 12, true);
    BitBtn1 = makeButton(area, QStringLiteral("BitBtn1"), QStringLiteral("作成"), {280, 448, 69, 21});
    BitBtn1->setFont(bold);
    BitBtn1->setIcon(pictures::createGlyph());
    BitBtn1->setIconSize({16, 16});
    BitBtn1->setDefault(true);
    BitBtn3 = makeButton(area, QStringLiteral("BitBtn3"), QStringLiteral("閉じる"), {360, 448, 73, 21});
    BitBtn3->setFont(bold);
    BitBtn3->setIcon(pictures::closeGlyph());
    BitBtn3->setIconSize({16, 16});

    // Tab runs through the fields, the explanation box and the insertion
    // buttons; the create, close and separator buttons are reached by the
    // mouse only.
    for (QPushButton* b : {Button[0], BitBtn1, BitBtn3})
        b->setFocusPolicy(Qt::ClickFocus);
    std::vector<QWidget*> chain(Edit.begin(), Edit.end());
    chain.push_back(Memo1);
    chain.insert(chain.end(), Button.begin() + 1, Button.end());
    for (std::size_t i = 1; i < chain.size(); ++i)
        setTabOrder(chain[i - 1], chain[i]);
    Edit[0]->setFocus();

    connect(BitBtn1, &QPushButton::clicked, this, platform::handler(this, &TForm1::BitBtn1Click));
    connect(BitBtn3, &QPushButton::clicked, this, platform::handler(this, &TForm1::BitBtn3Click));
    connect(Open1, &QAction::triggered, this, platform::handler(this, &TForm1::Open1Click));
    connect(Exit1, &QAction::triggered, this, platform::handler(this, &TForm1::Exit1Click));
    connect(About1, &QAction::triggered, this, platform::handler(this, &TForm1::About1Click));
    using Handler = void (TForm1::*)(QObject*);
    const std::array<Handler, 7> insertions = {&TForm1::Button1Click, &TForm1::Button2Click, &TForm1::Button3Click,
                                               &TForm1::Button4Click, &TForm1::Button5Click, &TForm1::Button6Click,
                                               &TForm1::Button7Click};
    for (std::size_t i = 0; i < insertions.size(); ++i)
        connect(Button[i], &QPushButton::clicked, this, platform::handler(this, insertions[i]));

    // The end of the desktop session asks the close question only; the quit
    // that follows it ends the program without closing the window.
    connect(qApp, &QGuiApplication::commitDataRequest, this, &TForm1::commitData);
    qApp->installEventFilter(this);

    platform::guard([this] { FormCreate(this); });
}

TForm1::~TForm1()
{
    if (Form1 == this)
        Form1 = nullptr;
}

void TForm1::FormCreate(QObject*)
{
    move(x(), 0);
    move(0, y());
    loadRememberedValues();
}

// ---- the create command ------------------------------------------------------

void TForm1::BitBtn1Click(QObject*)
{
    // The signature step: make sure the explanation's last logical line is
    // the signature line, as an addition the undo cannot take back.
    std::string explanation = Memo1->textBytes();
    const std::string_view appendix = readme::signatureAppendix(explanation);
    if (!appendix.empty()) {
        Memo1->appendPermanent(appendix);
        explanation.append(appendix);
    }

    Form2->Memo1->setTextBytes(readme::compose(fieldBytes(Edit), explanation));
    Form2->setWindowTitle(QStringLiteral("Preview"));
    const QRect outer = frameGeometry();
    Form2->move(Form2->x(), outer.top());
    Form2->move(outer.left() + outer.width(), outer.top());
    // Shown and brought to the front; the activation that showing would give
    // it is handed straight back to this window with the focus in the
    // explanation box, so the preview window never takes it: on X11 it would
    // take it only once mapped, after this handler, and keep the keyboard.
    Form2->showInactive();
    Memo1->setFocus();
    activateWindow();
}

// ---- opening a readme --------------------------------------------------------

void TForm1::Open1Click(QObject*)
{
    platform::FileDialogSetup setup;
    setup.kind = platform::FileDialogSetup::Kind::Open;
    setup.fileName = OpenDialog1FileName;
    setup.filters = {QStringLiteral("TXTﾌｧｲﾙ (*.txt)")};
    setup.hideFilterPatterns = true;
    const std::optional<QString> path = platform::runFileDialog(this, setup);
    if (path)
        openFile(*path);
}

void TForm1::openFile(const QString& path)
{
    // The next open dialog offers this file, whether or not it opens.
    OpenDialog1FileName = path;

    // A large file takes a while: the busy cursor shows while it is read and
    // while the window is filled, and is gone before any box appears.
    readme::ReadResult result;
    {
        const platform::BusyCursor busy;
        result = readme::read(platform::readWholeFile(path));
    }
    switch (result.status) {
    case readme::ReadResult::Status::NoLine:
    case readme::ReadResult::Status::TooShort:
        throw platform::Error(listIndexError(result.index));
    case readme::ReadResult::Status::NotSigned:
        platform::showMessageBox(path + QStringLiteral("\nはBunzoraで作成されたものではありません。"));
        return;
    case readme::ReadResult::Status::Ok:
        break;
    }
    // The window changes only now that the whole read has succeeded.
    const platform::BusyCursor busy;
    for (std::size_t i = 0; i < Edit.size(); ++i)
        platform::setFieldText(Edit[i], sjis::decode(result.values[i]));
    Memo1->setTextBytes(result.explanation);
}

// ---- the about window --------------------------------------------------------

void TForm1::About1Click(QObject*)
{
    runAboutBox();
}

// ---- insertions into the explanation ----------------------------------------

void TForm1::insertIntoExplanation(const QString& text)
{
    Memo1->replaceSelectionPermanent(text);
    Memo1->setFocus();
}

void TForm1::Button1Click(QObject*) { insertIntoExplanation(QString(64, u'-') + QStringLiteral("\n")); }
void TForm1::Button2Click(QObject*) { insertIntoExplanation(QStringLiteral("■")); }
void TForm1::Button3Click(QObject*) { insertIntoExplanation(QStringLiteral("●")); }
void TForm1::Button4Click(QObject*) { insertIntoExplanation(QStringLiteral("【】")); }
void TForm1::Button5Click(QObject*) { insertIntoExplanation(QStringLiteral("※")); }
void TForm1::Button7Click(QObject*) { insertIntoExplanation(QStringLiteral("Ver")); }

void TForm1::Button6Click(QObject*)
{
    // yyyy/mm/dd with '/' itself, whatever the regional settings say.
    const QDate d = platform::today();
    insertIntoExplanation(QStringLiteral("%1/%2/%3")
                              .arg(d.year(), 4, 10, QLatin1Char('0'))
                              .arg(d.month(), 2, 10, QLatin1Char('0'))
                              .arg(d.day(), 2, 10, QLatin1Char('0')));
}

// ---- remembered field values -------------------------------------------------

void TForm1::loadRememberedValues()
{
    const platform::TIniFile ini(platform::settingsPath());
    for (std::size_t i = 0; i < readme::kFields.size(); ++i) {
        const std::string_view key = readme::kFields[i].settingsKey;
        if (!key.empty())
            platform::setFieldText(Edit[i], ini.ReadString(kSection, sjis::decode(key), QString()));
    }
}

void TForm1::storeRememberedValues()
{
    const platform::TIniFile ini(platform::settingsPath());
    for (std::size_t i = 0; i < readme::kFields.size(); ++i) {
        const std::string_view key = readme::kFields[i].settingsKey;
        if (!key.empty())
            ini.WriteString(kSection, sjis::decode(key), Edit[i]->text());
    }
}

// ---- closing -----------------------------------------------------------------

void TForm1::BitBtn3Click(QObject*) { close(); }

void TForm1::Exit1Click(QObject*) { close(); }

void TForm1::FormCloseQuery(QObject*, bool&)
{
    // The close is never stopped here. The preview window is released only
    // once the close has gone through (closeEvent), so a close stopped later
    // never leaves a destroyed preview window behind.
}

void TForm1::FormClose(QObject*, TCloseAction&)
{
    try {
        storeRememberedValues();
    } catch (const platform::Error& e) {
        if (!storeFailed_) {
            // The first failure keeps the window open, so the author can
            // still copy the values somewhere.
            storeFailed_ = true;
            throw;
        }
        // Once the author has seen the error, a further close ends the
        // program all the same: the author can always quit.
        platform::reportError(e.message());
    }
}

void TForm1::closeEvent(QCloseEvent* event)
{
    TForm::closeEvent(event);
    if (!event->isAccepted())
        return;
    if (Form2)
        Form2->Release();
    platform::endApplication();
}

void TForm1::commitData(QSessionManager& manager)
{
    bool canClose = true;
    platform::guard([&] { FormCloseQuery(this, canClose); });
    if (!canClose)
        manager.cancel();
}

bool TForm1::eventFilter(QObject* watched, QEvent* event)
{
    // The application is told to quit only from outside: at the end of the
    // desktop session (the program's own closing paths end the event loop
    // without a quit). Qt would close every window, running FormClose and
    // its store, and a failed store would show a box and hold up the logout.
    // At the end of the session nothing is stored and no box appears.
    if (watched == qApp && event->type() == QEvent::Quit) {
        platform::endApplication();
        return true;
    }
    return TForm::eventFilter(watched, event);
}

void TForm1::keyPressEvent(QKeyEvent* event)
{
    // Keys that no control took: Enter presses the focused push button, or
    // else the default button; Esc presses the cancel button. The explanation
    // box keeps both for itself.
    const bool plain = !(event->modifiers() & ~Qt::KeypadModifier);
    if (plain && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)) {
        if (auto* button = qobject_cast<QPushButton*>(QApplication::focusWidget()); button && isAncestorOf(button))
            button->click();
        else
            BitBtn1->click();
        return;
    }
    if (plain && event->key() == Qt::Key_Escape) {
        BitBtn3->click();
        return;
    }
    TForm::keyPressEvent(event);
}
