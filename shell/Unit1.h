// The main window of Bunzora.
//
// It holds the document being edited and nothing else does: the nine header
// values in Edit1..Edit9 and the explanation in Memo1. Every command is a
// thin handler: it reads its controls, turns their text into Shift-JIS bytes
// once, hands the bytes to the readme format (readme/) or to the platform
// (platform/), and writes the result back.
//
//   create (BitBtn1Click)  explanation + fields -> signature step -> Compose ->
//                          the preview window's box, shown at our right edge
//   open (Open1Click)      file -> Read -> fields and explanation, all or nothing;
//                          openFile() is the same command without its dialog
//   Button1..7Click        a fixed text (or today's date) into the explanation
//   FormCreate / FormClose fields 3, 7 and 9 from / to the settings file
//
// Closing: every path ends in closeEvent, which runs FormCloseQuery and
// FormClose inside the error guard. The preview window is released, and the
// application told to end, only once the close has gone through; a store that
// fails keeps the window open once, and the next close ends the program. The
// end of the desktop session runs the close question only (commitData), and
// the application's quit that follows ends the program without FormClose.
#pragma once

#include "TForm.h"

#include <QString>
#include <array>

class QAction;
class QLabel;
class QLineEdit;
class QMenu;
class QMenuBar;
class QPushButton;
class QSessionManager;
class TMemo;

class TForm1 : public TForm {
    Q_OBJECT

public:
    explicit TForm1(QWidget* parent = nullptr);
    ~TForm1() override;

    std::array<QLabel*, 10> Panel{};     // Panel1..Panel10 (index 0..9)
    std::array<QLineEdit*, 9> Edit{};    // Edit1..Edit9 (index 0..8)
    TMemo* Memo1;                        // the explanation box
    std::array<QPushButton*, 7> Button{};  // Button1..Button7 (index 0..6)
    QPushButton* BitBtn1;                // "作成", the create command
    QPushButton* BitBtn3;                // "閉じる", closes the program
    QMenuBar* MainMenu1;
    QMenu* File1;
    QAction* Open1;
    QAction* N1;
    QAction* Exit1;
    QAction* About1;

    void FormCreate(QObject* Sender);
    void BitBtn1Click(QObject* Sender);
    void BitBtn3Click(QObject* Sender);
    void Exit1Click(QObject* Sender);
    void Open1Click(QObject* Sender);
    void About1Click(QObject* Sender);
    void Button1Click(QObject* Sender);
    void Button2Click(QObject* Sender);
    void Button3Click(QObject* Sender);
    void Button4Click(QObject* Sender);
    void Button5Click(QObject* Sender);
    void Button6Click(QObject* Sender);
    void Button7Click(QObject* Sender);

    // The open command after its dialog: reads the file all or nothing into
    // the fields and the explanation box (File > Open, a file named at start,
    // a dropped file).
    void openFile(const QString& path);

    // The initial file name of the open dialog: the file chosen last in this run.
    QString OpenDialog1FileName;

protected:
    void FormCloseQuery(QObject* Sender, bool& CanClose) override;
    void FormClose(QObject* Sender, TCloseAction& Action) override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void insertIntoExplanation(const QString& text);
    void loadRememberedValues();
    void storeRememberedValues();
    void commitData(QSessionManager& manager);

    bool storeFailed_ = false;
};

// The main window, set when it is created.
extern TForm1* Form1;
