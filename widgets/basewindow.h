// The base of the program's two long-lived windows: a main window with a
// fixed client area below its menu bar, a fixed single border, and the two
// ways the program shows a window (taking the activation, or leaving it where
// it is). Closing is each window's own closeEvent.
#pragma once

#include <QMainWindow>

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
    // would leave this one active. On Wayland, where the compositor itself
    // activates a window it maps, the window that was active asks for the
    // activation back when the compositor does so before the user acts again.
    void showInactive();

private:
    QWidget* client_;
};
