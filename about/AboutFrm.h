// The about window: the logo (a click opens the user's guide), the program
// icon, the product name, the version and the maker's notice, with one OK
// button. Each use of the main window's version-information menu item runs
// runAboutBox(), which makes a new window, shows it modally and returns once it
// has closed; the window's close question asks for its release, so it is
// destroyed after runAboutBox() has returned.
#pragma once

#include "TForm.h"

#include <QLabel>
#include <QUrl>

class QFrame;
class QPushButton;

// A picture that reports a click of the left mouse button.
class TImage : public QLabel
{
    Q_OBJECT

public:
    explicit TImage(QWidget* parent = nullptr);

signals:
    void clicked();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
};

class TAboutBox : public TForm
{
    Q_OBJECT

public:
    explicit TAboutBox(QWidget* parent = nullptr);
    ~TAboutBox() override;

    QFrame* Panel1;
    QLabel* ProgramIcon;
    QLabel* Version;
    QLabel* Copyright;
    QPushButton* OKButton;
    TImage* Image1;
    QLabel* Label1;

    void OKButtonClick(QObject* Sender);
    void Image1Click(QObject* Sender);

    // How many times the close question has run in this process (for tests).
    static int closeQueryCount();

protected:
    void FormCloseQuery(QObject* Sender, bool& CanClose) override;
    void showEvent(QShowEvent* event) override;
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void centreOnScreen();
    QSize centredFrameSize_;
};

// The about window while it exists; set by runAboutBox().
extern TAboutBox* AboutBox;

// The user's guide that a click on the logo opens, as a file: address: the
// guide.html beside the executable, else <executable's folder>/../share/bunzora/
// guide.html.
QUrl userGuideUrl();

// Creates a new about window, beeps, shows it modally and returns when it has
// closed. The window itself is destroyed afterwards, by the event loop.
void runAboutBox();
