/*
 * An event filter parented to the window, so it dies with it, recentres the window's outer frame
 * on its screen after each show or resize while visible, and on activation only when the frame
 * size differs from the one last centred by.
 */
#include "widgets/centring.h"

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace widgets {
namespace {

class CentreOnScreen : public QObject {
public:
    explicit CentreOnScreen(QWidget* window) : QObject(window), window_(window)
    {
        window->installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched != window_)
            return false;
        switch (event->type()) {
        case QEvent::Show:
        case QEvent::Resize:  // a box sets its final size while it is being shown
            if (window_->isVisible())
                centre();
            break;
        case QEvent::WindowActivate:
            // A frame the window manager adds after showing changes the size recorded in
            // centredBy_, so this recentres once; later activations with the same frame leave the
            // window where it is.
            if (window_->frameGeometry().size() != centredBy_)
                centre();
            break;
        default:
            break;
        }
        return false;
    }

private:
    void centre()
    {
        QScreen* screen = window_->screen() ? window_->screen() : QGuiApplication::primaryScreen();
        if (!screen)
            return;
        QRect frame = window_->frameGeometry();
        centredBy_ = frame.size();
        frame.moveCenter(screen->geometry().center());
        window_->move(frame.topLeft());
    }

    QWidget* window_;
    QSize centredBy_;
};

}  // namespace

void keepCentredOnScreen(QWidget* window)
{
    new CentreOnScreen(window);
}

}  // namespace widgets
