// The main window of Bunzora.
//
// It holds the document being edited and nothing else does: the nine header
// values in fieldEdits and the explanation in explanationBox. Every command is
// a thin handler: it reads its controls, turns their text into Shift-JIS bytes
// once, hands the bytes to the readme format (readme/) or to the platform
// (platform/), and writes the result back.
//
//   createReadme()         explanation + fields -> signature step -> Compose ->
//                          the preview window's box, shown at our right edge
//   openReadme()           file -> Read -> fields and explanation, all or nothing;
//                          openFile() is the same command without its dialog
//   insertMark(), insertDate(), insertSeparator()
//                          a fixed text (or today's date) into the explanation
//   placeAndFill / onClose fields 3, 7 and 9 from / to the settings file
//
// The main window creates its preview window and owns it.
//
// Closing: every path ends in closeEvent, which runs the close question
// (queryClose) and then the close (onClose) inside the error guard. The preview
// window is released, and the application told to end, only once the close
// has gone through; a store that fails keeps the window open once, and the
// next close ends the program. The end of the desktop session runs the close
// question only (commitData), and the application's quit that follows ends the
// program without onClose.
//
//   object name       member            role
//   Form1             (the window)      the main window
//   Panel1..Panel9    labelPanels[0..8] the field labels
//   Panel10           labelPanels[9]    the explanation's label
//   Edit1..Edit9      fieldEdits[0..8]  the nine header fields
//   explanationBox             explanationBox    the explanation
//   Button2..Button7  insertButtons     ■ ● 【】 ※ date Ver into the explanation
//   Button1           separatorButton   a separator line into the explanation
//   createButton           createButton      the create command
//   closeButton           closeButton       closes the program
//   mainMenu         mainMenu          the menu bar
//   fileMenu             fileMenu          the File menu
//   openAction             openAction        the open command
//   N1                                  the separator in the File menu
//   exitAction             exitAction        closes the program
//   aboutAction            aboutAction       the about dialog
#pragma once

#include "PreviewWindow.h"
#include "basewindow.h"

#include <QPointer>
#include <QString>
#include <array>
#include <string>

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

    // The preview window, until it is released when the program closes.
    PreviewWindow* previewWindow() const { return previewWindow_; }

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
    QAction* exitAction;
    QAction* aboutAction;

    void createReadme();
    // The open command: its dialog, then openFile().
    void openReadme();
    void showAbout();
    // Insert into the explanation, as an insertion the undo cannot take back.
    void insertMark(const QString& mark);
    void insertDate();
    void insertSeparator();

    // The open command after its dialog: reads the file all or nothing into
    // the fields and the explanation box (File > Open, a file named at start,
    // a dropped file).
    void openFile(const QString& path);
    // The same for a path as the system's bytes, which need not be UTF-8.
    void openFile(const std::string& nativePath);

    // The initial file name of the open dialog: the file chosen last in this run.
    QString lastOpenedPath;

protected:
    void onClose(CloseAction& action) override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Moves the window to the top-left corner and fills fields 3, 7 and 9
    // from the settings file.
    void placeAndFill();
    void loadRememberedValues();
    void storeRememberedValues();
    void commitData(QSessionManager& manager);

    QPointer<PreviewWindow> previewWindow_;
    bool storeFailed_ = false;
};
