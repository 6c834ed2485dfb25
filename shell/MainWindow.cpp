#include "shell/MainWindow.h"

#include "about/AboutDialog.h"
#include "bridge/fileio.h"
#include "bridge/inifile.h"
#include "bridge/sjisqt.h"
#include "core/document.h"
#include "platform/inputmethod.h"
#include "platform/nativepath.h"
#include "platform/system.h"
#include "preview/PreviewWindow.h"
#include "readme/readme.h"
#include "resources/pictures.h"
#include "shell/DraftKeeper.h"
#include "shell/ExeFill.h"
#include "widgets/access.h"
#include "widgets/boxes.h"
#include "widgets/busycursor.h"
#include "widgets/colours.h"
#include "widgets/dialogs.h"
#include "widgets/errors.h"
#include "widgets/fonts.h"
#include "widgets/textbox.h"
#include "widgets/textfit.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QFileInfo>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <vector>

namespace {

const QString kSection = QStringLiteral("syoki");
// The dialogs' last folder, beside the remembered field values.
const QString kFolderKey = QStringLiteral("folder");
// How long after the start the waiting drafts are told.
constexpr int kDraftsNoticeDelayMs = 1500;

QLabel* makePanel(QWidget* parent, const QString& name, const QString& caption, int top)
{
    auto* panel = new QLabel(caption, parent);
    panel->setObjectName(name);
    panel->setGeometry(8, top, 81, 20);
    panel->setFont(widgets::pixelFont(widgets::msGothic(), 12));
    panel->setAlignment(Qt::AlignCenter);
    // Inner and outer bevel both lowered: two sunken pixels.
    panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    panel->setLineWidth(2);
    widgets::applyFixedColours(panel);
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

// The insertion buttons below the explanation, in their Tab order: each puts
// its text into the explanation at the cursor. The table makes the buttons
// and drives their handler.
enum class Inserts { Text, TodaysDate };
struct InsertionButton {
    QStringView name;  // object name
    QStringView caption;
    QStringView hint;  // tool tip
    QRect place;       // in the client area
    Inserts inserts;
    QStringView text;    // what a click inserts, for Inserts::Text
    QStringView spoken;  // how the inserted text is told: the text itself, or its name
};
const std::array<InsertionButton, 6> kInsertionButtons = {{
    {u"Button2", u"■", u"■を挿入します", {8, 416, 25, 25}, Inserts::Text, u"■", u"■"},
    {u"Button3", u"●", u"●を挿入します", {32, 416, 25, 25}, Inserts::Text, u"●", u"●"},
    {u"Button4", u"【 】", u"【 】を挿入します", {56, 416, 25, 25}, Inserts::Text, u"【】", u"【】"},
    {u"Button5", u"※", u"※を挿入します", {80, 416, 25, 25}, Inserts::Text, u"※", u"※"},
    {u"Button6", u"日付", u"日付を挿入します", {104, 416, 33, 25}, Inserts::TodaysDate, {}, {}},
    {u"Button7", u"Ver", u"Verを挿入します", {136, 416, 25, 25}, Inserts::Text, u"Ver", u"Ver"},
}};

QString insertedText(const InsertionButton& button)
{
    if (button.inserts == Inserts::Text)
        return button.text.toString();
    const QDate d = platform::today();
    return QString::fromStdString(core::dateText(d.year(), d.month(), d.day()));
}

// The nine fields' values as the bytes the format works on.
readme::FieldValues fieldBytes(const std::array<QLineEdit*, 9>& edits)
{
    readme::FieldValues values;
    for (std::size_t i = 0; i < edits.size(); ++i)
        values[i] = bridge::sjisqt::encode(edits[i]->text());
    return values;
}

}  // namespace

MainWindow::MainWindow(QWidget* parent) : BaseWindow(parent)
{
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("Bunzora"));
    setWindowIcon(pictures::windowIcon());
    setFont(widgets::pixelFont(widgets::msPGothic(), 12));

    buildMenu();
    setClientSize(443, 476);
    buildFields();
    buildExplanation();
    buildButtons();
    setTabChain();
    makeAccessible();
    // The first field has the focus when the window first shows.
    fieldEdits[0]->setFocus();
    installKeyboardHelpers();
    connectCommands();

    // The end of the desktop session tells the application to quit; see
    // eventFilter().
    qApp->installEventFilter(this);

    widgets::guard([this] { placeAndFill(); });

    // Hidden until the first create: a window of its own, or a part of this
    // one where windows cannot be placed (PreviewWindow.h).
    previewWindow_ = new PreviewWindow;
    previewWindow_->attachTo(this);

    drafts_ = new DraftKeeper(
        {fieldEdits, explanationBox, previewWindow_, this, [this] { keyboardBackToExplanation(); }}, this);
    drafts_->watch();

    // Once the window has shown and the screen reader has read it: whether
    // drafts wait in the File menu, which nothing else would tell.
    QTimer::singleShot(kDraftsNoticeDelayMs, this, [this] {
        if (const int waiting = drafts_->waitingDrafts(); waiting > 0 && isVisible())
            widgets::announce(
                this,
                QStringLiteral("前回の内容が%1件あります。ファイル メニューの前回の内容から戻せます。")
                    .arg(waiting));
    });
}

void MainWindow::buildMenu()
{
    // The menu bar sits above the client area.
    mainMenu = widgets::keyboardMenuBar(this);
    mainMenu->setObjectName(QStringLiteral("MainMenu1"));
    setMenuBar(mainMenu);
    fileMenu = mainMenu->addMenu(QStringLiteral("ファイル(&F)"));
    fileMenu->setObjectName(QStringLiteral("File1"));
    fileMenu->menuAction()->setObjectName(QStringLiteral("File1"));
    openAction = fileMenu->addAction(QStringLiteral("開く(&O)"));
    openAction->setObjectName(QStringLiteral("Open1"));
    // Shown beside the caption in the menu, as "Ctrl+O".
    openAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_O));
    exeAction = fileMenu->addAction(QStringLiteral("実行ファイルから読む(&E)..."));
    exeAction->setObjectName(QStringLiteral("FromExe1"));
    draftMenu = fileMenu->addMenu(QStringLiteral("前回の内容(&R)"));
    draftMenu->setObjectName(QStringLiteral("Recent1"));
    draftMenu->menuAction()->setObjectName(QStringLiteral("Recent1"));
    // Filled as the File menu opens; nothing is read at start-up.
    draftMenu->menuAction()->setEnabled(false);
    fileMenu->addSeparator()->setObjectName(QStringLiteral("N1"));
    exitAction = fileMenu->addAction(QStringLiteral("終了(&X)"));
    exitAction->setObjectName(QStringLiteral("Exit1"));
    aboutAction = mainMenu->addAction(QStringLiteral("ﾊﾞｰｼﾞｮﾝ情報(&V)"));
    aboutAction->setObjectName(QStringLiteral("About1"));
}

void MainWindow::buildFields()
{
    // The nine fields and their label panels, driven by the field table.
    QWidget* area = client();
    for (int i = 0; i < readme::kFieldCount; ++i) {
        const readme::Field& field = readme::kFields[static_cast<std::size_t>(i)];
        const int top = 4 + 28 * i;
        labelPanels[static_cast<std::size_t>(i)] =
            makePanel(area, QStringLiteral("Panel%1").arg(i + 1), bridge::sjisqt::decode(field.label), top);
        auto* edit = new QLineEdit(area);
        edit->setObjectName(QStringLiteral("Edit%1").arg(i + 1));
        edit->setGeometry(100, top, 335, 20);
        edit->setFont(widgets::pixelFont(widgets::msGothic(), 12));
        edit->setAttribute(Qt::WA_InputMethodEnabled, true);
        if (field.inputMethod == readme::InputMethod::Off)
            edit->setInputMethodHints(Qt::ImhPreferLatin);
        widgets::makeShiftJisField(edit, int(core::kFieldMaxBytes));
        fieldEdits[static_cast<std::size_t>(i)] = edit;
    }
}

void MainWindow::buildExplanation()
{
    QWidget* area = client();
    labelPanels[9] =
        makePanel(area, QStringLiteral("Panel10"), bridge::sjisqt::decode(readme::kExplanationLabel), 256);
    explanationBox = new TextBox(area);
    explanationBox->setObjectName(QStringLiteral("Memo1"));
    explanationBox->setGeometry(8, 284, 425, 121);
    explanationBox->setFont(widgets::pixelFont(widgets::msGothic(), 11));
    explanationBox->setAttribute(Qt::WA_InputMethodEnabled, true);
}

void MainWindow::buildButtons()
{
    QWidget* area = client();
    static_assert(kInsertionButtons.size() == std::tuple_size_v<decltype(insertButtons)>);
    for (std::size_t i = 0; i < kInsertionButtons.size(); ++i) {
        const InsertionButton& b = kInsertionButtons[i];
        insertButtons[i] =
            makeButton(area, b.name.toString(), b.caption.toString(), b.place, b.hint.toString());
    }
    separatorButton =
        makeButton(area, QStringLiteral("Button1"), QStringLiteral("仕切線挿入"), {8, 448, 73, 21});
    // "【 】" is the widest caption for its 25 pixels.
    for (QPushButton* b : insertButtons)
        widgets::fitCaption(b);
    widgets::fitCaption(separatorButton);

    const QFont bold = widgets::pixelFont(widgets::msPGothic(), 12, true);
    createButton = makeButton(area, QStringLiteral("BitBtn1"), QStringLiteral("作成"), {280, 448, 69, 21});
    createButton->setFont(bold);
    createButton->setIcon(pictures::createGlyph());
    createButton->setIconSize({16, 16});
    createButton->setDefault(true);
    closeButton = makeButton(area, QStringLiteral("BitBtn3"), QStringLiteral("閉じる"), {360, 448, 73, 21});
    closeButton->setFont(bold);
    closeButton->setIcon(pictures::closeGlyph());
    closeButton->setIconSize({16, 16});
}

void MainWindow::setTabChain()
{
    // Tab runs through the fields, the explanation box and the insertion
    // buttons; the create, close and separator buttons are reached by the
    // mouse only.
    for (QPushButton* b : {separatorButton, createButton, closeButton})
        b->setFocusPolicy(Qt::ClickFocus);
    std::vector<QWidget*> chain(fieldEdits.begin(), fieldEdits.end());
    chain.push_back(explanationBox);
    chain.insert(chain.end(), insertButtons.begin(), insertButtons.end());
    for (std::size_t i = 1; i < chain.size(); ++i)
        setTabOrder(chain[i - 1], chain[i]);
}

void MainWindow::makeAccessible()
{
    for (std::size_t i = 0; i < fieldEdits.size(); ++i) {
        widgets::nameAfterPanel(fieldEdits[i], labelPanels[i]);
        widgets::drawFieldFocusRing(fieldEdits[i]);
    }
    widgets::nameAfterPanel(explanationBox, labelPanels[9]);
    // The symbol buttons' hints are read as their descriptions.
    for (QPushButton* b : insertButtons) {
        b->setAccessibleDescription(b->toolTip());
        // The buttons overlap their neighbours by a pixel: the one with the
        // focus is drawn on top, and a ring inside it shows whole.
        b->installEventFilter(this);
        widgets::drawFocusRingInside(b);
    }

    // The separator button stays out of the Tab order; its shortcut works
    // from anywhere in the window and is its key binding for a screen reader.
    separatorButton->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_L));
    separatorButton->setToolTip(QStringLiteral("仕切線を挿入します (Ctrl+L)"));
    separatorButton->setAccessibleDescription(separatorButton->toolTip());
    createButton->setAccessibleDescription(QStringLiteral("説明書を作成します (Enter)"));
    closeButton->setAccessibleDescription(QStringLiteral("Bunzoraを閉じます (Esc)"));

    // F1 opens the guide, as the about window's logo does.
    auto* guide = new QAction(this);
    guide->setObjectName(QStringLiteral("guideShortcut"));
    guide->setShortcut(QKeySequence(Qt::Key_F1));
    guide->setShortcutContext(Qt::WindowShortcut);
    addAction(guide);
    connect(guide, &QAction::triggered, this, [] { platform::openUrl(userGuideUrl()); });
}

void MainWindow::announceCreated()
{
    // The preview window shows without taking the focus: the author who does
    // not see it is told, and the keyboard stays in the main window.
    widgets::announce(this,
                      QStringLiteral("説明書を作成しました。%1。").arg(previewWindow_->whereToFindIt()));
}

void MainWindow::installKeyboardHelpers()
{
    // The input method switched on entry, as the field table says, and the
    // keyboard back to this window whenever a modal window closes.
    for (std::size_t i = 0; i < fieldEdits.size(); ++i)
        platform::switchInputMethodOnEntry(fieldEdits[i], readme::kFields[i].inputMethod);
    platform::switchInputMethodOnEntry(explanationBox, readme::InputMethod::On);
    widgets::returnKeyboardAfterModalWindows();
}

void MainWindow::connectCommands()
{
    connect(createButton, &QPushButton::clicked, this, widgets::handler(this, &MainWindow::createReadme));
    connect(openAction, &QAction::triggered, this, widgets::handler(this, &MainWindow::openReadme));
    exeFill_ = std::make_unique<ExeFill>(this, fieldEdits);
    connect(exeAction, &QAction::triggered, this, widgets::handler([this] { exeFill_->chooseAndFill(); }));
    connect(aboutAction, &QAction::triggered, this, widgets::handler(this, &MainWindow::showAbout));
    connect(closeButton, &QPushButton::clicked, this, &MainWindow::close);
    connect(exitAction, &QAction::triggered, this, &MainWindow::close);
    for (std::size_t i = 0; i < kInsertionButtons.size(); ++i) {
        const InsertionButton& b = kInsertionButtons[i];
        connect(insertButtons[i], &QPushButton::clicked, this, widgets::handler([this, &b] {
                    const QString text = insertedText(b);
                    insertText(text, b.spoken.isEmpty() ? text : b.spoken.toString());
                }));
    }
    connect(separatorButton, &QPushButton::clicked, this,
            widgets::handler(this, &MainWindow::insertSeparator));
    connect(fileMenu, &QMenu::aboutToShow, this, [this] { drafts_->fillMenu(draftMenu); });
}

MainWindow::~MainWindow() = default;

void MainWindow::placeAndFill()
{
    move(x(), 0);
    move(0, y());
    loadRememberedValues();
}

// ---- the create command ------------------------------------------------------

void MainWindow::createReadme()
{
    // The keyboard goes to the explanation box before the signature step
    // touches it, so that a screen reader hears the focus move first; the
    // caret moved in a box without the focus it takes in silence.
    explanationBox->setFocus();

    // The signature step: make sure the explanation's last logical line is
    // the signature line, as an addition the undo cannot take back.
    std::string explanation = explanationBox->textBytes();
    const std::size_t typed = explanation.size();
    const std::string text = core::createReadme(fieldBytes(fieldEdits), explanation);
    if (explanation.size() > typed)
        explanationBox->appendPermanent(std::string_view(explanation).substr(typed));

    previewWindow_->present(text, this);
    keyboardBackToExplanation();
    announceCreated();
    drafts_->created();
}

void MainWindow::keyboardBackToExplanation()
{
    explanationBox->setFocus();
    activateWindow();
}

// ---- opening a readme --------------------------------------------------------

void MainWindow::openReadme()
{
    widgets::FileDialogSetup setup;
    setup.kind = widgets::FileDialogSetup::Kind::Open;
    setup.fileName = lastOpenedPath;
    setup.filters = {QStringLiteral("TXTﾌｧｲﾙ (*.txt)")};
    setup.hideFilterPatterns = true;
    const std::optional<QString> path = widgets::runFileDialog(this, setup);
    if (path)
        openFile(*path);
}

void MainWindow::openFile(const QString& path)
{
    openFile(platform::nativePath(path));
}

void MainWindow::openFile(const std::string& nativePath)
{
    // The next open dialog offers this file, whether or not it opens.
    lastOpenedPath = platform::fromNativePath(nativePath);

    // A large file takes a while: the busy cursor shows while it is read and
    // while the window is filled, and is gone before any box appears.
    std::optional<core::Document> document;
    QString notSigned;
    core::Encoding other = core::Encoding::ShiftJis;
    {
        const widgets::BusyCursor busy;
        document = bridge::openReadme(nativePath, notSigned, other);
    }
    if (!document && other != core::Encoding::ShiftJis) {
        // A readme another editor saved as UTF-8 or UTF-16: converted only
        // when the author agrees, and written only by a later save.
        if (!widgets::askToConvert(nativePath, other))
            return;
        const widgets::BusyCursor busy;
        document = bridge::openConverted(nativePath, notSigned);
    }
    if (!document) {
        widgets::showMessageBox(notSigned);
        return;
    }
    // The window changes only now that the whole read has succeeded.
    const widgets::BusyCursor busy;
    for (std::size_t i = 0; i < fieldEdits.size(); ++i)
        widgets::setFieldText(fieldEdits[i], bridge::sjisqt::decode(document->values[i]));
    explanationBox->setTextBytes(document->explanation);
    drafts_->openedFrom(nativePath);
    const QString name = QFileInfo(lastOpenedPath).fileName();
    if (other == core::Encoding::ShiftJis) {
        widgets::announce(this, QStringLiteral("「%1」を開きました。").arg(name));
    } else {
        const bool utf8 = other == core::Encoding::Utf8 || other == core::Encoding::Utf8WithMark;
        widgets::announce(this,
                          QStringLiteral("「%1」を%2から変換して開きました。")
                              .arg(name, utf8 ? QStringLiteral("UTF-8") : QStringLiteral("UTF-16")));
    }
}

void MainWindow::fillFromExecutable(const std::string& nativePath)
{
    exeFill_->fill(nativePath);
}

// ---- the about window --------------------------------------------------------

void MainWindow::showAbout()
{
    runAboutDialog(this);
}

// ---- insertions into the explanation ----------------------------------------

void MainWindow::insertText(const QString& text, const QString& spoken)
{
    // The keyboard goes to the explanation box first, as with create: a
    // screen reader hears the focus move, then what went in.
    explanationBox->setFocus();
    explanationBox->replaceSelectionPermanent(text);
    widgets::announce(this, QStringLiteral("%1を挿入しました。").arg(spoken));
}

void MainWindow::insertSeparator()
{
    insertText(QString(64, u'-') + QStringLiteral("\n"), QStringLiteral("仕切線"));
}

// ---- remembered field values -------------------------------------------------

void MainWindow::loadRememberedValues()
{
    const bridge::IniFile ini(bridge::settingsPath());
    for (std::size_t i = 0; i < readme::kFields.size(); ++i) {
        const std::string_view key = readme::kFields[i].settingsKey;
        if (!key.empty())
            widgets::setFieldText(fieldEdits[i],
                                  ini.readString(kSection, bridge::sjisqt::decode(key), QString()));
    }
    widgets::rememberDialogFolder(ini.readString(kSection, kFolderKey, QString()));
}

void MainWindow::storeRememberedValues()
{
    // The three values go into the file together, so two programs closing at
    // once leave one program's values, never a mix.
    QList<QPair<QString, QString>> values;
    for (std::size_t i = 0; i < readme::kFields.size(); ++i) {
        const std::string_view key = readme::kFields[i].settingsKey;
        if (!key.empty())
            values.append({bridge::sjisqt::decode(key), fieldEdits[i]->text()});
    }
    // The folder the dialogs start in next time, once there is one to keep:
    // a file written before has no such key and the program then starts in
    // Documents; without it a first store writes the four lines it always did.
    if (widgets::dialogFolderChosen())
        values.append({kFolderKey, widgets::dialogFolder()});
    const bridge::IniFile ini(bridge::settingsPath());
    ini.writeStrings(kSection, values);
    // Stored, but without the lock that keeps another program's store from
    // coming between this one's read and write; no lock another user could
    // hold is taken instead.
    if (ini.lastWriteUnguarded())
        widgets::showMessageBox(
            QStringLiteral(
                "The remembered values were stored in \"%1\" without a lock, since no folder of "
                "your own could hold one ($XDG_RUNTIME_DIR is not set and ~/.cache/bunzora cannot "
                "be used): a program storing at the same moment may have its values mixed with these")
                .arg(QString::fromStdString(core::displayName(platform::nativePath(ini.fileName())))));
}

void MainWindow::endWithoutStoring()
{
    drafts_->keep();
    endProgram();
}

// ---- closing -----------------------------------------------------------------

void MainWindow::closeEvent(QCloseEvent* event)
{
    if (ending_) {
        event->ignore();
        return;
    }
    // Kept first, whatever happens next. A form that needed a draft and
    // could not be kept, or remembered values that could not be stored, are
    // told in a box, and the first such failure keeps the window open, so
    // the author can still copy the text somewhere. Once the author has seen
    // it, a further close ends the program all the same: the author can
    // always quit.
    drafts_->keep();
    if (const std::optional<QString> warning = drafts_->unkeptWarning(); warning && !closeRefused_) {
        closeRefused_ = true;
        widgets::reportError(*warning);
        event->ignore();
        return;
    }
    try {
        storeRememberedValues();
    } catch (const bridge::Error& e) {
        widgets::reportError(e.message());
        if (!closeRefused_) {
            closeRefused_ = true;
            event->ignore();
            return;
        }
    }
    const QString lastWord = QStringLiteral("終了します。内容は前回の内容に残しました。");
    if (drafts_->formKept() && widgets::screenReaderListening()) {
        // The window stays until the screen reader has the words, and the
        // program then ends without closing it (a close meanwhile changes
        // nothing).
        ending_ = true;
        event->ignore();
        widgets::announceLastWord(this, lastWord, [this] {
            hide();
            endProgram();
        });
        return;
    }
    event->accept();
    if (drafts_->formKept())
        widgets::announce(this, lastWord);
    endProgram();
}

void MainWindow::endProgram()
{
    // The preview window is closed for good only here, once the end is
    // certain, so a close stopped by a failed store never leaves a deleted
    // preview window behind. The event loop deletes it. An end that comes
    // inside a modal window or another nested event loop (the system or the
    // session asking the program to end while a dialog is open or a drag
    // runs) may have the preview window's own code still waiting below that
    // loop, its save dialog a child of it: there it is deleted only once the
    // event loop has ended.
    if (previewWindow_) {
        const bool nested = QApplication::activeModalWidget() || QThread::currentThread()->loopLevel() > 1;
        previewWindow_->setAttribute(Qt::WA_DeleteOnClose, !nested);
        previewWindow_->close();
        if (nested)
            connect(qApp, &QCoreApplication::aboutToQuit, previewWindow_, &QObject::deleteLater);
    }
    platform::endApplication();
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event)
{
    // The application is told to quit only from outside: at the end of the
    // desktop session (the program's own closing paths end the event loop
    // without a quit). Qt would close every window, running closeEvent and
    // its store, and a failed store would show a box and hold up the logout.
    // At the end of the session nothing is stored and no box appears.
    if (event->type() == QEvent::FocusIn &&
        std::find(insertButtons.begin(), insertButtons.end(), watched) != insertButtons.end())
        static_cast<QWidget*>(watched)->raise();
    if (watched == qApp && event->type() == QEvent::Quit) {
        endWithoutStoring();
        return true;
    }
    return BaseWindow::eventFilter(watched, event);
}

void MainWindow::keyPressEvent(QKeyEvent* event)
{
    // Keys that no control took: Enter presses the focused push button, or
    // else the default button; Esc presses the cancel button. The explanation
    // box keeps both for itself.
    const bool plain = !(event->modifiers() & ~Qt::KeypadModifier);
    if (plain && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)) {
        if (auto* button = qobject_cast<QPushButton*>(QApplication::focusWidget());
            button && isAncestorOf(button))
            button->click();
        else
            createButton->click();
        return;
    }
    if (plain && event->key() == Qt::Key_Escape) {
        closeButton->click();
        return;
    }
    BaseWindow::keyPressEvent(event);
}
