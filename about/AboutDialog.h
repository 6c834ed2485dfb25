// The about window: the logo (a click opens the user's guide), the program
// icon, the product name, the version and the maker's notice, with one OK
// button. Each use of the main window's version-information menu item runs
// runAboutDialog(): a new dialog, a beep, exec(), and the dialog's deletion
// once the command has returned to the event loop.
//
// OK, Enter, the close box and Alt+F4 all end in done(); Escape does nothing.
//
//   object name   member          role
//   AboutBox      (the dialog)    the about window
//   Panel1        contentPanel    the white panel that holds everything but OK
//   ProgramIcon   programIcon     the program icon
//   Version       versionLabel    the version, from the build's project version
//   Copyright     copyrightLabel  the maker's notice
//   OKButton      okButton        closes the dialog (accept)
//   Image1        logoImage       the logo; a click opens the user's guide
//   Label1        productLabel    the product name
#pragma once

#include "about/ClickableLabel.h"

#include <QDialog>
#include <QLabel>
#include <QUrl>

class QFrame;
class QPushButton;

class AboutDialog : public QDialog {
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

    // A click on the logo: opens the user's guide in the browser.
    void openUserGuide();

protected:
    void keyPressEvent(QKeyEvent* event) override;
};

// The user's guide that a click on the logo opens, as a file: address: the
// guide.html beside the executable, else <executable's folder>/../share/bunzora/
// guide.html.
QUrl userGuideUrl();

// Creates a new about dialog belonging to owner (the main window; the
// compositor or window manager keeps it above it), beeps, runs it modally to
// the whole program and returns when it has closed. The dialog is deleted
// afterwards, by the event loop.
void runAboutDialog(QWidget* owner = nullptr);
