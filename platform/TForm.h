// The base of the program's windows: a window with a fixed client area, the
// close protocol (FormCloseQuery, then FormClose, each inside the error guard),
// a modal showing, and a release that destroys the window once, later.
#pragma once

#include <QMainWindow>

class QCloseEvent;

enum class TCloseAction { caNone, caHide, caFree };

class TForm : public QMainWindow {
    Q_OBJECT

public:
    explicit TForm(QWidget* parent = nullptr);

    // Fixes the client area (below the menu bar, if any) to w x h pixels.
    void setClientSize(int w, int h);
    QWidget* client() const { return client_; }

    // Makes the window visible, brings it to the front and activates it.
    void Show();
    // Makes the window visible and brings it to the front, leaving the
    // activation where it is. For a window shown beside the active one, which
    // keeps the keyboard: on X11 a newly mapped window takes an activation
    // asked for it only once it is mapped, after the caller has already given
    // the activation back, so Show() followed by activating another window
    // would leave this one active.
    void showInactive();
    // Shows the window modally and returns its modal result once it closes.
    int ShowModal();
    // Asks for the window's destruction once the current handler and the
    // events already queued are done; a second request has no further effect.
    void Release();
    bool releaseRequested() const { return releaseRequested_; }

    int ModalResult = 0;

signals:
    // The close went through (the window is hidden or about to be destroyed).
    void closed();

protected:
    // Close protocol hooks. CanClose arrives true; Action arrives as
    // defaultCloseAction().
    virtual void FormCloseQuery(QObject* Sender, bool& CanClose);
    virtual void FormClose(QObject* Sender, TCloseAction& Action);
    virtual TCloseAction defaultCloseAction() const { return TCloseAction::caHide; }

    void closeEvent(QCloseEvent* event) override;

private:
    QWidget* client_;
    bool releaseRequested_ = false;
};
