// The input method switch on POSIX desktops: fcitx5 over the session bus
// (inputmethod.h says why ibus is left alone).
#include "platform/inputmethod_os.h"

#include <QApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QFile>
#include <QGuiApplication>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <functional>

namespace platform::inputmethodos {
namespace {

// A request that gets no answer in this time is given up; nothing waits for it.
constexpr int kCallTimeoutMs = 500;

// The Qt input method module in use, as the user chose it (Qt 6.7 reads a
// list, earlier versions one name). Empty when Qt picks its own default.
QString chosenModule()
{
    const QString list = qEnvironmentVariable("QT_IM_MODULES");
    if (!list.isEmpty())
        return list.section(QLatin1Char(';'), 0, 0).trimmed().toLower();
    return qEnvironmentVariable("QT_IM_MODULE").trimmed().toLower();
}

// Only a session bus that is already there: with none set, libdbus would
// start one of its own (autolaunch) just to find no input method on it.
bool sessionBusIsSet()
{
    if (!qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
        return true;
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    return !runtime.isEmpty() && QFile::exists(runtime + QStringLiteral("/bus"));
}

// Sends a call; `then` gets the answer when one comes in time (not an error).
void send(const QDBusConnection& bus, const QDBusMessage& call,
          std::function<void(const QDBusMessage&)> then = {})
{
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call, kCallTimeoutMs), qApp);
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher, [watcher, then = std::move(then)] {
        if (then && !watcher->isError())
            then(watcher->reply());
        watcher->deleteLater();
    });
}

// ---- fcitx5 ------------------------------------------------------------------

// Qt's fcitx module talks to fcitx5 over a session bus connection of its own
// named "fcitx". Sent over that same connection, the switch reaches fcitx5
// after the module's focus-in of the field's input context.
QDBusConnection fcitxConnection()
{
    const QDBusConnection module(QStringLiteral("fcitx"));
    if (module.isConnected())
        return module;
    return QDBusConnection::sessionBus();
}

QDBusMessage controllerCall(const QString& method)
{
    QDBusMessage call =
        QDBusMessage::createMethodCall(QStringLiteral("org.fcitx.Fcitx5"), QStringLiteral("/controller"),
                                       QStringLiteral("org.fcitx.Fcitx.Controller1"), method);
    // Never start fcitx5 (the bus could, from its service file) for a user
    // who does not run it.
    call.setAutoStartService(false);
    return call;
}

// A window's first input context is made while the window is being
// activated, a moment after its field has the focus: a switch sent before
// fcitx5 has it acts on nothing. So the state is read back after the switch,
// and while it is not the one asked for and the control still has the
// focus, the switch is sent again a little later, a few times at most.
constexpr int kSwitchAttempts = 10;
constexpr int kRetryDelayMs = 100;

void switchFcitx5(QPointer<QWidget> control, readme::InputMethod mode, int attempt = 1)
{
    if (!sessionBusIsSet())
        return;
    const QDBusConnection bus = fcitxConnection();
    if (!bus.isConnected())
        return;
    const bool on = mode == readme::InputMethod::On;
    send(bus, controllerCall(on ? QStringLiteral("Activate") : QStringLiteral("Deactivate")),
         [bus, control, mode, on, attempt](const QDBusMessage&) {
             send(bus, controllerCall(QStringLiteral("State")),
                  [control, mode, on, attempt](const QDBusMessage& reply) {
                      // 2: on, 1: off, 0: no input context has the focus.
                      const int state = reply.arguments().value(0).toInt();
                      if (state == (on ? 2 : 1) || attempt >= kSwitchAttempts)
                          return;
                      QTimer::singleShot(kRetryDelayMs, qApp, [control, mode, attempt] {
                          if (control && control->hasFocus() && control->isActiveWindow())
                              switchFcitx5(control, mode, attempt + 1);
                      });
                  });
         });
}

}  // namespace

void switchTo(QWidget* control, readme::InputMethod mode)
{
    // fcitx5 through Qt's fcitx module, or through the Wayland compositor's
    // text input, where fcitx5 may be the input method. (ibus lets only the
    // connection that made an input context drive it, Qt's own ibus module,
    // which offers no switch: nothing is asked of ibus.)
    const QString module = chosenModule();
    if (module.startsWith(QLatin1String("fcitx")) ||
        (module.isEmpty() && QGuiApplication::platformName().startsWith(QLatin1String("wayland"))))
        switchFcitx5(control, mode);
}

}  // namespace platform::inputmethodos
