// Keys sent as a user's keyboard sends them: through the running Wayland
// compositor's own remote input, so they reach whichever surface the
// compositor has given the keyboard, not the window a test picks.
//   mutter: the org.gnome.Mutter.RemoteDesktop D-Bus interface (a session
//           held for the life of the object);
//   kwin:   the org_kde_kwin_fake_input protocol, on a Wayland connection of
//           its own.
// Key codes are Linux evdev codes (linux/input-event-codes.h).
#pragma once

#include <QDBusMessage>
#include <QString>
#include <QVariantList>
#include <memory>

// A method call on the session bus, answered or failed. Plain calls rather
// than QDBusInterface, which asks the service to describe itself first and
// leaves the description Qt builds from it allocated to the end.
QDBusMessage callOnSessionBus(const QString& service, const QString& path, const QString& interface,
                              const QString& method, const QVariantList& arguments = {});

class CompositorKeys {
public:
    virtual ~CompositorKeys() = default;

    // For the compositor BUNZORA_TEST_COMPOSITOR names; null, with why in
    // problem, when it cannot send keys.
    static std::unique_ptr<CompositorKeys> open(QString& problem);

    virtual void key(int code, bool pressed) = 0;

    // A press and release, with the given modifier (a key code, or 0) held.
    void tap(int code, int modifier = 0);
    // Lower-case letters, digits and spaces, one tap each.
    void type(const QString& text);
};
