// Keys and clicks sent as a user's keyboard and mouse send them: through the
// running Wayland compositor's own remote input, so they reach whichever
// surface the compositor has given the keyboard or has under the pointer,
// not the window a test picks.
//   mutter: the org.gnome.Mutter.RemoteDesktop D-Bus interface (a session
//           held for the life of the object);
//   kwin:   the org_kde_kwin_fake_input protocol, on a Wayland connection of
//           its own.
// Key codes are Linux evdev codes (linux/input-event-codes.h).
#pragma once

#include <QDBusMessage>
#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QString>
#include <QVariantList>
#include <QWindow>
#include <memory>

class QWidget;

// A method call on the session bus, answered or failed. Plain calls rather
// than QDBusInterface, which asks the service to describe itself first and
// leaves the description Qt builds from it allocated to the end.
QDBusMessage callOnSessionBus(const QString& service, const QString& path, const QString& interface,
                              const QString& method, const QVariantList& arguments = {});

class CompositorKeys {
public:
    virtual ~CompositorKeys();

    // For the compositor BUNZORA_TEST_COMPOSITOR names; null, with why in
    // problem, when it cannot send keys.
    static std::unique_ptr<CompositorKeys> open(QString& problem);

    virtual void key(int code, bool pressed) = 0;

    // A press and release, with the given modifier (a key code, or 0) held.
    void tap(int code, int modifier = 0);
    // Lower-case letters, digits and spaces, one tap each.
    void type(const QString& text);

    // The pointer moved by (dx, dy) pixels, clamped to the screen; the left
    // button pressed or released.
    virtual void movePointer(double dx, double dy) = 0;
    virtual void leftButton(bool pressed) = 0;

    // A left click in the middle of target, a widget of this process: a
    // Wayland client is not told where its windows are, so the pointer is
    // walked in until the window reports it, then steered by where the
    // window last saw it. False, with why in problem, when the window never
    // reports it where target is.
    bool click(QWidget* target, QString& problem);

private:
    // Where the pointer last moved in one of this process's windows, in that
    // window's coordinates.
    struct PointerSeen {
        QPointer<QWindow> window;
        QPointF position;
        int moves = 0;
    };
    bool movePointerAndWait(double dx, double dy);

    PointerSeen seen_;
    std::unique_ptr<QObject> watch_;  // fills seen_
};
