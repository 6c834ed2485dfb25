#include "platform/inputmethod.h"

#include <QByteArray>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDir>
#include <QLibraryInfo>
#include <QStringList>
#include <cstring>

#ifdef BUNZORA_HAVE_WAYLAND_CLIENT
#include <wayland-client.h>
#endif

namespace platform {
namespace {

// Whether Qt will run on the Wayland display: it does whenever
// WAYLAND_DISPLAY is set, unless told to use another platform.
bool qtRunsOnWayland()
{
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    if (!platform.isEmpty() && !platform.startsWith("wayland"))
        return false;
    return !qgetenv("WAYLAND_DISPLAY").isEmpty() || platform.startsWith("wayland");
}

enum class TextInput { Spoken, NotSpoken, Unknown };

// Whether the compositor offers a text input protocol Qt 6.4 speaks
// (text-input v1 or v2, or Qt's own); GNOME's and sway's offer only v3.
// Asked on a connection of our own, closed again before Qt opens its own.
TextInput compositorTextInput()
{
#ifdef BUNZORA_HAVE_WAYLAND_CLIENT
    wl_display* display = wl_display_connect(nullptr);
    if (!display)
        return TextInput::Unknown;
    bool spoken = false;
    wl_registry* registry = wl_display_get_registry(display);
    static const wl_registry_listener listener = {
        [](void* data, wl_registry*, uint32_t, const char* interface, uint32_t) {
            for (const char* name : {"zwp_text_input_manager_v1", "zwp_text_input_manager_v2",
                                     "qt_text_input_method_manager_v1"})
                if (std::strcmp(interface, name) == 0)
                    *static_cast<bool*>(data) = true;
        },
        [](void*, wl_registry*, uint32_t) {}};
    wl_registry_add_listener(registry, &listener, &spoken);
    const bool answered = wl_display_roundtrip(display) >= 0;
    wl_registry_destroy(registry);
    wl_display_disconnect(display);
    if (!answered)
        return TextInput::Unknown;
    return spoken ? TextInput::Spoken : TextInput::NotSpoken;
#else
    return TextInput::Unknown;
#endif
}

bool fcitxModuleInstalled()
{
    const QDir modules(QLibraryInfo::path(QLibraryInfo::PluginsPath) +
                       QStringLiteral("/platforminputcontexts"));
    return !modules.entryList({QStringLiteral("*fcitx5*")}, QDir::Files).isEmpty();
}

// On a connection of our own: the application does not exist yet, and the
// shared session connection must not be made before it.
bool fcitx5Running()
{
    const QString name = QStringLiteral("bunzora-input-module-probe");
    bool running = false;
    {
        QDBusConnection bus = QDBusConnection::connectToBus(QDBusConnection::SessionBus, name);
        if (bus.isConnected() && bus.interface())
            running = bus.interface()->isServiceRegistered(QStringLiteral("org.fcitx.Fcitx5")).value();
    }
    QDBusConnection::disconnectFromBus(name);
    return running;
}

}  // namespace

QString chooseInputMethodModule()
{
    if (!qgetenv("QT_IM_MODULE").isEmpty() || !qtRunsOnWayland())
        return {};
    if (compositorTextInput() != TextInput::NotSpoken || !fcitxModuleInstalled() || !fcitx5Running())
        return {};
    const QString module = QStringLiteral("fcitx");
    qputenv("QT_IM_MODULE", module.toLatin1());
    return module;
}

}  // namespace platform
