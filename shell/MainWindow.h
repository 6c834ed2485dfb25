// The main window of Bunzora.
//
// It holds the document being edited and nothing else does: the nine header
// values in fieldEdits and the explanation in explanationBox. Every command is
// a thin handler: it reads its controls, turns their text into Shift-JIS bytes
// once, hands the bytes to the document's operations (core/) or to the
// platform (platform/), and writes the result back.
//
//   createReadme()         explanation + fields -> signature step -> compose ->
//                          the preview window's box, shown at our right edge
//   openReadme()           file -> read -> fields and explanation, all or nothing;
//                          openFile() is the same command without its dialog
//   the insertion buttons  one table in MainWindow.cpp (object name, caption,
//                          hint, place, text) makes the buttons and drives
//                          their one handler: a fixed text or today's date into
//                          the explanation; insertSeparator() likewise
//   placeAndFill / closeEvent  fields 3, 7 and 9 from / to the settings file
//   File > 前回の内容       the drafts' keeper (DraftKeeper.h) lists and
//                          restores the last sessions' forms
//
// The main window creates its preview window and its drafts' keeper and owns
// both. The keeper keeps the form as a draft after changes and after each
// create, open and save, and on every way the program ends (closeEvent, the
// end of the desktop session, and the system asking the program to end,
// through endWithoutStoring()); a close says when it could not (below).
//
// Closing: every path (閉じる, Esc, File > 終了, the close box) ends in
// closeEvent, which stores the remembered values and then accepts and ends
// the program (endProgram()). A store that fails, or a form that needs a
// draft and has none, is told in a box and keeps the window open once; the
// next close ends the program. At the end of the desktop session (the
// application told to quit from outside) and when the system asks the program
// to end (SIGTERM, SIGHUP), endWithoutStoring() keeps the draft and ends the
// program without storing. endProgram() is the one way the program ends: the
// preview window closed for good (the one way it goes: the event loop deletes
// it, once the loop has ended where the end comes inside a dialog) and the
// event loop ended.
//
// The controls are private: tests find them by object name
// (client()->findChild<QLineEdit*>("Edit3"); a docked preview brings its own
// Memo1 and BitBtn1 into this window), and reach the drafts and the open
// dialog's remembered name through MainWindowSeam (MainWindowSeam.h).
//
//   object name       member             role
//   Form1             (the window)       the main window
//   Panel1..Panel9    labelPanels[0..8]  the field labels
//   Panel10           labelPanels[9]     the explanation's label
//   Edit1..Edit9      fieldEdits[0..8]   the nine header fields
//   Memo1             explanationBox     the explanation
//   Button2..Button7  insertButtons      ■ ● 【】 ※ date Ver into the explanation
//   Button1           separatorButton    a separator line into the explanation
//   BitBtn1           createButton       the create command
//   BitBtn3           closeButton        closes the program
//   MainMenu1         mainMenu           the menu bar
//   File1             fileMenu           the File menu
//   Open1             openAction         the open command
//   FromExe1          exeAction          fills empty fields from an executable
//   Recent1           draftMenu          File > 前回の内容: the last sessions' drafts
//   N1                                   the separator in the File menu
//   Exit1             exitAction         closes the program
//   About1            aboutAction        the about dialog
#pragma once

#include "preview/PreviewWindow.h"
#include "widgets/basewindow.h"

#include <QPointer>
#include <QString>
#include <QTimer>
#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>

class DraftKeeper;
class ExeFill;
class QAction;
class QLabel;
class QLineEdit;
class QMenu;
class QMenuBar;
class QPushButton;
class TextBox;

class MainWindow : public BaseWindow {
    Q_OBJECT

public:
    explicit MainWindow(QWidget* parent = nullptr);
    ~MainWindow() override;

    // The preview window, until it is released when the program ends.
    PreviewWindow* previewWindow() const { return previewWindow_; }

    // The open command after its dialog: reads the file all or nothing into
    // the fields and the explanation box (File > Open, a file named at start,
    // a dropped file).
    void openFile(const QString& path);
    // The same for a path as the system's bytes, which need not be UTF-8.
    void openFile(const std::string& nativePath);
    // File > 実行ファイルから読む… after its dialog (and a dropped .exe or
    // .dll): the empty fields filled from a Windows executable (ExeFill.h).
    void fillFromExecutable(const std::string& nativePath);

    // The end of the desktop session, or the system asking the program to
    // end: the draft is kept and the program ends, storing nothing else.
    void endWithoutStoring();

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    friend class MainWindowSeam;

    // The constructor's parts, in this order.
    void buildMenu();
    void buildFields();
    void buildExplanation();
    void buildButtons();
    void setTabChain();
    // Names for a screen reader, the separator's shortcut and F1 for the
    // guide: every command from the keyboard, the Tab order left as it is.
    void makeAccessible();
    // The input method switched on entry and the keyboard's return after
    // modal windows.
    void installKeyboardHelpers();
    void connectCommands();
    // Moves the window to the top-left corner and fills fields 3, 7 and 9
    // from the settings file.
    void placeAndFill();

    void createReadme();
    // The open command: its dialog, then openFile().
    void openReadme();
    void showAbout();
    // Insert into the explanation, as an insertion the undo cannot take back.
    void insertText(const QString& text, const QString& spoken);
    void insertSeparator();

    void loadRememberedValues();
    void storeRememberedValues();

    // The keyboard back in the explanation box, in this window, after the
    // preview window was shown beside it.
    void keyboardBackToExplanation();
    // Tells a screen reader that the readme was made and where it is.
    void announceCreated();
    // The one way the program ends: the preview window closed for good and
    // the event loop ended.
    void endProgram();

    std::array<QLabel*, 10> labelPanels{};
    std::array<QLineEdit*, 9> fieldEdits{};
    TextBox* explanationBox;
    std::array<QPushButton*, 6> insertButtons{};
    QPushButton* separatorButton;
    QPushButton* createButton;
    QPushButton* closeButton;
    QMenuBar* mainMenu;
    QMenu* fileMenu;
    QAction* openAction;
    QAction* exeAction;
    QMenu* draftMenu;
    QAction* exitAction;
    QAction* aboutAction;

    // The initial file name of the open dialog: the file chosen last in this run.
    QString lastOpenedPath;

    QPointer<PreviewWindow> previewWindow_;
    // A close was refused once (no draft or no store); the next one ends.
    bool closeRefused_ = false;
    // The program is ending: closes that come meanwhile change nothing.
    bool ending_ = false;
    // The form's drafts: when and what to keep, restoring one, the menu.
    DraftKeeper* drafts_ = nullptr;
    std::unique_ptr<ExeFill> exeFill_;
};
