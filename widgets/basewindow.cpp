#include "widgets/basewindow.h"

#include <QApplication>
#include <QGuiApplication>
#include <QLayout>
#include <QPointer>
#include <QTimer>
#include <QWindow>
#include <memory>

namespace {

// On Wayland the compositor, not the program, decides activation, and it
// activates a toplevel it maps once the window's first frame arrives: after
// the window that showed it has asked to keep the activation. When the shown
// window is activated before the user does anything else, the window that
// had the activation asks for it back, with the token of the last input event
// (the compositor grants it to the window that holds the keyboard, and only
// for its latest key: a key typed meanwhile voids it, so it asks again after
// each key and while the shown window stays active). Keys the compositor
// hands the shown window meanwhile are the author typing on: they go to the
// control that has the focus in the window that had the activation.
// A click or touch, a key pressed in another window, the window's hiding,
// the activation coming back, or a second after the first frame ends the
// watch: an activation after that is the user's own, or one this compositor
// does not make by itself.
class ActivationReturn : public QObject {
public:
    static constexpr int kMapWaitMs = 1000;
    static constexpr int kRetryMs = 50;

    ActivationReturn(QWidget* shown, QWidget* back) : QObject(shown), shown_(shown), back_(back)
    {
        shown->installEventFilter(this);
        if (QWindow* window = shown->windowHandle())
            window->installEventFilter(this);
        qApp->installEventFilter(this);
        retry_.setInterval(kRetryMs);
        connect(&retry_, &QTimer::timeout, this, [this] {
            if (QApplication::activeWindow() == shown_)
                handBack();
        });
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::WindowActivate:
            if (watched == shown_) {
                // After the activation has run its course here: the focus
                // that moves into the shown window asks for its activation
                // too, and the last request wins.
                QTimer::singleShot(0, this, [this] { handBack(); });
                retry_.start();
            } else if (watched == back_ && retry_.isActive()) {
                end();
            }
            break;
        case QEvent::Expose:
            if (watched == shown_->windowHandle() && shown_->windowHandle()->isExposed() && !deadlineSet_) {
                deadlineSet_ = true;
                QTimer::singleShot(kMapWaitMs, this, [this] { end(); });
            }
            break;
        case QEvent::Hide:
            if (watched == shown_)
                end();
            break;
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
            // Seen first on the way to the native window, then on the way to
            // the control.
            if (back_ && back_->windowHandle() && watched == shown_->windowHandle()) {
                std::unique_ptr<QEvent> copy(event->clone());
                QCoreApplication::sendEvent(back_->windowHandle(), copy.get());
                if (event->type() == QEvent::KeyPress && retry_.isActive())
                    handBack();
                return true;
            }
            if (event->type() == QEvent::KeyPress && !typedOn(watched))
                end();
            break;
        case QEvent::MouseButtonPress:
        case QEvent::TouchBegin:
        case QEvent::TabletPress:
            end();
            break;
        default:
            break;
        }
        return false;
    }

private:
    bool typedOn(QObject* receiver) const
    {
        if (receiver->isWidgetType())
            return static_cast<QWidget*>(receiver)->window() == back_;
        return back_ && receiver == back_->windowHandle();
    }

    void handBack()
    {
        if (!ended_ && back_ && back_->isVisible() && !back_->isMinimized())
            back_->activateWindow();
    }

    void end()
    {
        if (ended_)
            return;
        ended_ = true;
        retry_.stop();
        qApp->removeEventFilter(this);
        shown_->removeEventFilter(this);
        if (QWindow* window = shown_->windowHandle())
            window->removeEventFilter(this);
        deleteLater();
    }

    QWidget* shown_;
    QPointer<QWidget> back_;
    QTimer retry_;
    bool deadlineSet_ = false;
    bool ended_ = false;
};

bool compositorActivatesNewWindows()
{
    return QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}

}  // namespace

BaseWindow::BaseWindow(QWidget* parent) : QMainWindow(parent), client_(new QWidget(this))
{
    setCentralWidget(client_);
    client_->setObjectName(QStringLiteral("client"));
    // Fixed single border: system menu and minimize, no maximize, no resize.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
}

void BaseWindow::setClientSize(int w, int h)
{
    client_->setFixedSize(w, h);
    layout()->setSizeConstraint(QLayout::SetFixedSize);
    adjustSize();
}

void BaseWindow::showActive()
{
    show();
    raise();
    activateWindow();
}

void BaseWindow::showInactive()
{
    QWidget* const active = QApplication::activeWindow();
    const bool firstShown = !isVisible();  // this show maps the window
    // Read when the window is mapped: the window manager is told not to
    // focus it, and Qt asks for no activation of its own.
    setAttribute(Qt::WA_ShowWithoutActivating, true);
    show();
    raise();
    setAttribute(Qt::WA_ShowWithoutActivating, false);
    if (firstShown && active && active != this && compositorActivatesNewWindows())
        new ActivationReturn(this, active);
}
