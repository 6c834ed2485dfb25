// The main window of Bunzora.
//
// It holds the document being edited and nothing else does: the nine header
// values in Edit1..Edit9 and the explanation in explanationBox. Every command is a
// thin handler: it reads its controls, turns their text into Shift-JIS bytes
// once, hands the bytes to the readme format (readme/) or to the platform
// (platform/), and writes the result back.
//
//   create (createReadme)  explanation + fields -> signature step -> Compose ->
//                          the preview window's box, shown at our right edge
//   open (openReadme)      file -> Read -> fields and explanation, all or nothing;
//                          openFile() is the same command without its dialog
//   Button1..7Click        a fixed text (or today's date) into the explanation
//   placeAndFill / onClose fields 3, 7 and 9 from / to the settings file
//
// Closing: every path ends in closeEvent, which runs queryClose and
// onClose inside the error guard. The preview window is released, and the
// application told to end, only once the close has gone through; a store that
// fails keeps the window open once, and the next close ends the program. The
// end of the desktop session runs the close question only (commitData), and
// the application's quit that follows ends the program without onClose.
#pragma once

#include "basewindow.h"

#include <QString>
#include <array>

class QAction;
class QLabel;
class QLineEdit;
class QMenu;
class QMenuBar;
class QPushButton;
class QSessionManager;
class TextBox;

class MainWindow : public BaseWindow {
    Q_OBJECT

public:
    explicit MainWindow(QWidget* parent = nullptr);
    ~MainWindow() override;

    std::array<QLabel*, 10> labelPanels{};     // Panel1..Panel10 (index 0..9)
    std::array<QLineEdit*, 9> fieldEdits{};    // Edit1..Edit9 (index 0..8)
    TextBox* explanationBox;                        // the explanation box
    std::array<QPushButton*, 7> Button{};  // Button1..Button7 (index 0..6)
    QPushButton* createButton;                // "作成", the create command
    QPushButton* closeButton;                // "閉じる", closes the program
    QMenuBar* mainMenu;
    QMenu* fileMenu;
    QAction* openAction;
    QAction* N1;
    QAction* exitAction;
    QAction* aboutAction;

    void placeAndFill();
    void createReadme();
    void BitBtn3Click();
    void Exit1Click();
    void openReadme();
    void showAbout();
    void insertSeparator();
    void Button2Click();
    void Button3Click();
    void Button4Click();
    void Button5Click();
    void insertDate();
    void Button7Click();

    // The open command after its dialog: reads the file all or nothing into
    // the fields and the explanation box (File > Open, a file named at start,
    // a dropped file).
    void openFile(const QString& path);

    // The initial file name of the open dialog: the file chosen last in this run.
    QString lastOpenedPath;

protected:
    void queryClose(bool& canClose) override;
    void onClose(CloseAction& action) override;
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
extern MainWindow* Form1;
