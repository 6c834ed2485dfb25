/*
 * Sends keyboard and pointer input through the running compositor's remote input. open reads
 * BUNZORA_TEST_COMPOSITOR and starts either a Mutter remote-desktop session over D-Bus or a KWin
 * fake-input Wayland connection. The shared tap, type and click are built on the subclasses' key,
 * movePointer and leftButton. On its first use, click installs an application-wide event filter
 * that writes into seen_ where the pointer was last reported in one of this process's windows.
 * movePointerAndWait counts those reports to learn whether a move arrived.
 */
#include "tests/wayland/compositorkeys.h"

#include <QDBusConnection>
#include <QDBusObjectPath>
#include <QDBusReply>
#include <QDeadlineTimer>
#include <QMouseEvent>
#include <QTest>
#include <QWidget>
#include <functional>
#include <linux/input-event-codes.h>

#ifdef BUNZORA_HAVE_FAKE_INPUT
#include "fake-input-client-protocol.h"
#include <cstring>
#include <wayland-client.h>
#endif

// The call blocks until a reply or an error comes back, and callers tell the two apart by the
// message's type.
QDBusMessage callOnSessionBus(const QString& service, const QString& path, const QString& interface,
                              const QString& method, const QVariantList& arguments)
{
    QDBusMessage call = QDBusMessage::createMethodCall(service, path, interface, method);
    call.setArguments(arguments);
    return QDBusConnection::sessionBus().call(call);
}

namespace {

constexpr char kRemoteDesktop[] = "org.gnome.Mutter.RemoteDesktop";

class MutterKeys : public CompositorKeys {
public:
    bool start(QString& problem)
    {
        const QDBusMessage session = callOnSessionBus(
            QString::fromLatin1(kRemoteDesktop), QStringLiteral("/org/gnome/Mutter/RemoteDesktop"),
            QString::fromLatin1(kRemoteDesktop), QStringLiteral("CreateSession"));
        // An error and an empty reply are both treated as failure, because constFirst would have
        // nothing to read in an empty reply.
        if (session.type() == QDBusMessage::ErrorMessage || session.arguments().isEmpty()) {
            problem = QStringLiteral("mutter's remote desktop: %1").arg(session.errorMessage());
            return false;
        }
        // sessionPath_ is set only here and stays empty on every failure, so the destructor sends
        // Stop only to a session that was created.
        sessionPath_ = qvariant_cast<QDBusObjectPath>(session.arguments().constFirst()).path();
        const QDBusMessage started = callSession(QStringLiteral("Start"));
        if (started.type() == QDBusMessage::ErrorMessage) {
            problem = QStringLiteral("mutter's remote desktop session: %1").arg(started.errorMessage());
            // It is cleared so that the destructor does not send Stop to a session whose Start
            // failed.
            sessionPath_.clear();
            return false;
        }
        // The session's virtual keyboard comes up with its first key, which
        // it may drop: a Shift tap that nothing acts on.
        key(KEY_LEFTSHIFT, true);
        key(KEY_LEFTSHIFT, false);
        return true;
    }
    ~MutterKeys() override
    {
        if (!sessionPath_.isEmpty())
            callSession(QStringLiteral("Stop"));
    }
    void key(int code, bool pressed) override
    {
        // The code is wrapped as an unsigned value because D-Bus types each argument by its
        // QVariant's type.
        callSession(QStringLiteral("NotifyKeyboardKeycode"), {static_cast<uint>(code), pressed});
    }
    void movePointer(double dx, double dy) override
    {
        callSession(QStringLiteral("NotifyPointerMotionRelative"), {dx, dy});
    }
    void leftButton(bool pressed) override
    {
        callSession(QStringLiteral("NotifyPointerButton"), {int(BTN_LEFT), pressed});
    }

private:
    QDBusMessage callSession(const QString& method, const QVariantList& arguments = {})
    {
        return callOnSessionBus(QString::fromLatin1(kRemoteDesktop), sessionPath_,
                                QStringLiteral("org.gnome.Mutter.RemoteDesktop.Session"), method, arguments);
    }

    QString sessionPath_;
};

#ifdef BUNZORA_HAVE_FAKE_INPUT
class KwinKeys : public CompositorKeys {
public:
    bool start(QString& problem)
    {
        // Passing nullptr connects to the default display, on a connection separate from Qt's own.
        display_ = wl_display_connect(nullptr);
        if (!display_) {
            problem = QStringLiteral("cannot connect to the Wayland display");
            return false;
        }
        wl_registry* registry = wl_display_get_registry(display_);
        static const wl_registry_listener listener = {
            [](void* data, wl_registry* r, uint32_t name, const char* interface, uint32_t version) {
                auto* self = static_cast<KwinKeys*>(data);
                // The object binds at the lower of the advertised version and 4.
                if (std::strcmp(interface, org_kde_kwin_fake_input_interface.name) == 0)
                    self->fakeInput_ = static_cast<org_kde_kwin_fake_input*>(
                        wl_registry_bind(r, name, &org_kde_kwin_fake_input_interface, std::min(version, 4u)));
            },
            [](void*, wl_registry*, uint32_t) {}};
        wl_registry_add_listener(registry, &listener, this);
        // The roundtrip makes the compositor announce its globals, so the listener has run before
        // fakeInput_ is checked.
        wl_display_roundtrip(display_);
        wl_registry_destroy(registry);
        if (!fakeInput_) {
            problem = QStringLiteral("kwin offers no fake-input protocol");
            return false;
        }
        // A binding older than the keyboard_key request could move the pointer but could send no
        // keys.
        if (org_kde_kwin_fake_input_get_version(fakeInput_) <
            ORG_KDE_KWIN_FAKE_INPUT_KEYBOARD_KEY_SINCE_VERSION) {
            problem = QStringLiteral("kwin's fake-input protocol sends no keys");
            return false;
        }
        org_kde_kwin_fake_input_authenticate(fakeInput_, "bunzora tests", "keys as a user types them");
        // Waits until the compositor has handled authenticate, so no input request is sent before
        // it.
        wl_display_roundtrip(display_);
        return true;
    }
    ~KwinKeys() override
    {
        if (fakeInput_)
            org_kde_kwin_fake_input_destroy(fakeInput_);
        if (display_)
            wl_display_disconnect(display_);
    }
    void key(int code, bool pressed) override
    {
        org_kde_kwin_fake_input_keyboard_key(fakeInput_, static_cast<uint32_t>(code), pressed ? 1 : 0);
        // Each request is followed by a roundtrip, so the compositor has handled it before the
        // call returns and events keep their order.
        wl_display_roundtrip(display_);
    }
    void movePointer(double dx, double dy) override
    {
        org_kde_kwin_fake_input_pointer_motion(fakeInput_, wl_fixed_from_double(dx),
                                               wl_fixed_from_double(dy));
        wl_display_roundtrip(display_);
    }
    void leftButton(bool pressed) override
    {
        org_kde_kwin_fake_input_button(fakeInput_, BTN_LEFT,
                                       pressed ? WL_POINTER_BUTTON_STATE_PRESSED
                                               : WL_POINTER_BUTTON_STATE_RELEASED);
        wl_display_roundtrip(display_);
    }

private:
    wl_display* display_ = nullptr;
    org_kde_kwin_fake_input* fakeInput_ = nullptr;
};
#endif

// Records where the pointer moves in the process's windows, as they get it.
class PointerWatch : public QObject {
public:
    // The lambda keeps a reference to seen, which must outlive the watch. In CompositorKeys, seen_
    // is declared before watch_, so watch_ is destroyed first.
    template <class Seen>
    explicit PointerWatch(Seen& seen)
        : record_([&seen](QWindow* window, QPointF position) {
              seen.window = window;
              seen.position = position;
              ++seen.moves;
          })
    {
        qApp->installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Installed on qApp, the filter sees every object's events, but only those sent to a
        // QWindow are recorded, in that window's coordinates.
        if (event->type() == QEvent::MouseMove || event->type() == QEvent::Enter)
            if (auto* window = qobject_cast<QWindow*>(watched))
                record_(window, static_cast<QSinglePointEvent*>(event)->position());
        // Returning false lets each event go on to its window unchanged.
        return false;
    }

private:
    std::function<void(QWindow*, QPointF)> record_;
};

// Relies on evdev codes running in order along each keyboard row. For example, 'e' is at offset 2
// in "qwertyuiop", which gives KEY_Q + 2. Any other character gives 0.
int keyCodeFor(QChar ch)
{
    static const char* const rows[] = {"1234567890", "qwertyuiop", "asdfghjkl", "zxcvbnm"};
    static const int firstCodes[] = {KEY_1, KEY_Q, KEY_A, KEY_Z};
    if (ch == QLatin1Char(' '))
        return KEY_SPACE;
    for (int row = 0; row < 4; ++row)
        if (const char* at = std::strchr(rows[row], ch.toLatin1()); at && ch.toLatin1())
            return firstCodes[row] + static_cast<int>(at - rows[row]);
    return 0;
}

}  // namespace

std::unique_ptr<CompositorKeys> CompositorKeys::open(QString& problem)
{
    const QString compositor = qEnvironmentVariable("BUNZORA_TEST_COMPOSITOR");
    if (compositor == QLatin1String("mutter")) {
        auto keys = std::make_unique<MutterKeys>();
        if (keys->start(problem))
            return keys;
        // Returning null here destroys keys, and each destructor undoes only what its start got as
        // far as.
        return nullptr;
    }
    if (compositor == QLatin1String("kwin")) {
#ifdef BUNZORA_HAVE_FAKE_INPUT
        auto keys = std::make_unique<KwinKeys>();
        if (keys->start(problem))
            return keys;
#else
        problem = QStringLiteral("built without kwin's fake-input protocol (plasma-wayland-protocols)");
#endif
        return nullptr;
    }
    // An unset variable also ends here, since an empty string matches neither name.
    problem = QStringLiteral("BUNZORA_TEST_COMPOSITOR names no compositor this test knows");
    return nullptr;
}

CompositorKeys::~CompositorKeys() = default;

// The modifier is pressed first and released last, so it is held around the whole tap.
void CompositorKeys::tap(int code, int modifier)
{
    if (modifier)
        key(modifier, true);
    key(code, true);
    key(code, false);
    if (modifier)
        key(modifier, false);
    // The compositor hands the key on asynchronously: let it arrive.
    QTest::qWait(20);
}

void CompositorKeys::type(const QString& text)
{
    for (QChar ch : text) {
        const int code = keyCodeFor(ch);
        // In a build without assertions, an unknown character would be sent as key code 0.
        Q_ASSERT(code);
        tap(code);
    }
}

bool CompositorKeys::movePointerAndWait(double dx, double dy)
{
    // Returns false when no window of this process reported a move within 300 ms, for example
    // while the pointer is outside all of them.
    const int before = seen_.moves;
    movePointer(dx, dy);
    QDeadlineTimer deadline(300);
    while (seen_.moves == before && !deadline.hasExpired())
        QTest::qWait(5);
    return seen_.moves != before;
}

bool CompositorKeys::click(QWidget* target, QString& problem)
{
    // The watch is created lazily, so seen_.window is null until the first click and the walk
    // below always runs then.
    if (!watch_)
        watch_ = std::make_unique<PointerWatch>(seen_);
    QWidget* top = target->window();
    QWindow* window = top->windowHandle();
    // The rectangle uses the top-level window's coordinates, the same ones seen_.position is
    // recorded in.
    const QRect inWindow(target->mapTo(top, QPoint(0, 0)), target->size());
    if (seen_.window != window) {
        // From the screen's top left corner down its diagonal, in steps
        // smaller than any window, until the window reports the pointer.
        movePointer(-100000, -100000);
        QTest::qWait(20);
        // At most 100 steps of 16 pixels cover 1600 pixels along each axis.
        for (int step = 0; step < 100 && seen_.window != window; ++step)
            movePointerAndWait(16, 16);
        if (seen_.window != window) {
            problem = QStringLiteral("the pointer walked the screen's diagonal and never met the window");
            return false;
        }
    }
    // Steered to the middle; the compositor may scale or clamp a move, so
    // each step is taken from where the window saw the last one end.
    for (int attempt = 0; attempt < 8; ++attempt) {
        // If the target's center is (200,150) and the window last saw the pointer at (180,140),
        // the next move is (20,10).
        const QPointF off = QPointF(inWindow.center()) - seen_.position;
        if (seen_.window == window && qAbs(off.x()) < 2 && qAbs(off.y()) < 2)
            break;
        movePointerAndWait(off.x(), off.y());
    }
    // After eight attempts the pointer only needs to be inside the target, not within 2 pixels of
    // its center.
    if (seen_.window != window || !inWindow.contains(seen_.position.toPoint())) {
        problem = QStringLiteral("the pointer is at %1,%2 of %3, not on %4")
                      .arg(seen_.position.x())
                      .arg(seen_.position.y())
                      .arg(seen_.window ? seen_.window->title() : QStringLiteral("no window"),
                           target->objectName());
        return false;
    }
    leftButton(true);
    leftButton(false);
    // The button is pressed and released where the pointer now is, and the wait gives the
    // asynchronous events time to arrive.
    QTest::qWait(20);
    return true;
}
