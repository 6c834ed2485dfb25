// The base of the program's windows: a window with a fixed client area, the
// closing steps (queryClose, then onClose, each inside the error guard),
// a modal showing, and a release that destroys the window once, later.
#pragma once

#include <QMainWindow>

class QCloseEvent;

enum class CloseAction { None, Hide, Free };

class BaseWindow : public QMainWindow {
    Q_OBJECT

public:
    explicit BaseWindow(QWidget* parent = nullptr);

    // Fixes the client area (below the menu bar, if any) to w x h pixels.
    void setClientSize(int w, int h);
    QWidget* client() const { return client_; }

    // Makes the window visible, brings it to the front and activates it.
    void showActive();
    // Makes the window visible and brings it to the front, leaving the
    // activation where it is. For a window shown beside the active one, which
    // keeps the keyboard: on X11 a newly mapped window takes an activation
    // asked for it only once it is mapped, after the caller has already given
    // the activation back, so showActive() followed by activating another window
    // would leave this one active.
    void showInactive();
    // Shows the window modally and returns its modal result once it closes.
    int execModal();
    // Asks for the window's destruction once the current handler and the
    // events already queued are done; a second request has no further effect.
    void release();
    bool releaseRequested() const { return releaseRequested_; }

    // What execModal() returns: 0 unless set before the window closes (an OK
    // button sets QDialog::Accepted).
    int modalResult = 0;

signals:
    // The close went through (the window is hidden or about to be destroyed).
    void closed();

protected:
    // The closing steps, in this order: the close question (canClose arrives
    // true; false keeps the window open), then the close itself (action arrives
    // as defaultCloseAction(); None keeps the window open, Free releases it).
    virtual void queryClose(bool& canClose);
    virtual void onClose(CloseAction& action);
    virtual CloseAction defaultCloseAction() const { return CloseAction::Hide; }

    void closeEvent(QCloseEvent* event) override;

private:
    QWidget* client_;
    bool releaseRequested_ = false;
};
