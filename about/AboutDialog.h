// The about window: the logo (a click opens the user's guide), the program
// icon, the product name, the version and the maker's notice, with one OK
// button. Each use of the main window's version-information menu item runs
// runAboutDialog(), which makes a new window, shows it modally and returns once it
// has closed; the window's close question asks for its release, so it is
// destroyed after runAboutDialog() has returned.
//
//   object name   member          role
//   AboutBox      (the window)    the about dialog
//   contentPanel        contentPanel    the white panel that holds everything but OK
//   logoImage        logoImage       the logo; a click opens the user's guide
//   programIcon   programIcon     the program icon
//   productLabel        productLabel    the product name
//   versionLabel       versionLabel    the version
//   copyrightLabel     copyrightLabel  the maker's notice
//   okButton      okButton        closes the dialog
#pragma once

#include "ClickableLabel.h"
#include "basewindow.h"

#include <QLabel>
#include <QUrl>

class QFrame;
class QPushButton;

class AboutDialog : public BaseWindow {
    Q_OBJECT

public:
    explicit AboutDialog(QWidget* parent = nullptr);

    QFrame* contentPanel;
    QLabel* programIcon;
    QLabel* versionLabel;
    QLabel* copyrightLabel;
    QPushButton* okButton;
    ClickableLabel* logoImage;
    QLabel* productLabel;

    // OK: closes the dialog with the result QDialog::Accepted.
    void acceptAndClose();
    // A click on the logo: opens the user's guide in the browser.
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

// The user's guide that a click on the logo opens, as a file: address: the
// guide.html beside the executable, else <executable's folder>/../share/bunzora/
// guide.html.
QUrl userGuideUrl();

// Creates a new about window, beeps, shows it modally and returns when it has
// closed. The window itself is destroyed afterwards, by the event loop.
void runAboutDialog();
