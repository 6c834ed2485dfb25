// The about window: the logo (a click opens the user's guide), the program
// icon, the product name, the version and the maker's notice, with one OK
// button. Each use of the main window's version-information menu item runs
// runAboutDialog(), which makes a new window, shows it modally and returns once it
// has closed; the window's close question asks for its release, so it is
// destroyed after runAboutDialog() has returned.
#pragma once

#include "basewindow.h"

#include <QLabel>
#include <QUrl>

class QFrame;
class QPushButton;

// A picture that reports a click of the left mouse button.
class ClickableLabel : public QLabel
{
    Q_OBJECT

public:
    explicit ClickableLabel(QWidget* parent = nullptr);

signals:
    void clicked();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
};

class AboutDialog : public BaseWindow
{
    Q_OBJECT

public:
    explicit AboutDialog(QWidget* parent = nullptr);
    ~AboutDialog() override;

    QFrame* contentPanel;
    QLabel* programIcon;
    QLabel* versionLabel;
    QLabel* copyrightLabel;
    QPushButton* okButton;
    ClickableLabel* logoImage;
    QLabel* productLabel;

    void acceptAndClose();
    void openUserGuide();

    // How many times the close question has run in this process (for tests).
    static int closeQueryCount();

protected:
    void queryClose(bool& canClose) override;
    void showEvent(QShowEvent* event) override;
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void centreOnScreen();
    QSize centredFrameSize_;
};

// The about window while it exists; set by runAboutDialog().
extern AboutDialog* AboutBox;

// The user's guide that a click on the logo opens, as a file: address: the
// guide.html beside the executable, else <executable's folder>/../share/bunzora/
// guide.html.
QUrl userGuideUrl();

// Creates a new about window, beeps, shows it modally and returns when it has
// closed. The window itself is destroyed afterwards, by the event loop.
void runAboutDialog();
