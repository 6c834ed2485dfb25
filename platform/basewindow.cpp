#include "basewindow.h"

#include <QApplication>
#include <QGuiApplication>
#include <QLayout>
#include <QPointer>
#include <QTimer>
#include <QWindow>

namespace {

// On Wayland the compositor, not the program, decides activation, and it
// activates a toplevel it maps once the window's first frame arrives: after
// the window that showed it has asked to keep the activation. When the shown
// window is activated before the user does anything else, the window that
// had the activation asks for it back, with the token of the input event that
// led here (the compositor grants it to the window that holds the keyboard).
// Typing on in that window keeps the watch (keys typed while the window is
// being mapped); a click or touch, a key pressed elsewhere, the window's
// hiding, or a second after its first frame ends it: an activation after
// that is the user's own, or one this compositor does not make by itself.
class ActivationReturn : public QObject {
public:
    static constexpr int kMapWaitMs = 1000;

    ActivationReturn(QWidget* shown, QWidget* back) : QObject(shown), shown_(shown), back_(back)
    {
        shown->installEventFilter(this);
        if (QWindow* window = shown->windowHandle())
            window->installEventFilter(this);
        qApp->installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::WindowActivate:
            if (watched == shown_) {
                end();
                // After the activation has run its course here: the focus
                // that moves into the shown window asks for its activation
                // too, and the last request wins.
                QTimer::singleShot(0, back_, [back = back_] {
                    if (back && back->isVisible() && !back->isMinimized())
                        back->activateWindow();
                });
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
            if (!watched->isWidgetType() || static_cast<QWidget*>(watched)->window() != back_)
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
    void end()
    {
        if (ended_)
            return;
        ended_ = true;
        qApp->removeEventFilter(this);
        shown_->removeEventFilter(this);
        if (QWindow* window = shown_->windowHandle())
            window->removeEventFilter(this);
        deleteLater();
    }

    QWidget* shown_;
    QPointer<QWidget> back_;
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
    const bool mapped = !isVisible();
    // Read when the window is mapped: the window manager is told not to
    // focus it, and Qt asks for no activation of its own.
    setAttribute(Qt::WA_ShowWithoutActivating, true);
    show();
    raise();
    setAttribute(Qt::WA_ShowWithoutActivating, false);
    if (mapped && active && active != this && compositorActivatesNewWindows())
        new ActivationReturn(this, active);
}
