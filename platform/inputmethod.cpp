#include "platform/inputmethod.h"
#include "platform/inputmethod_os.h"

#include <QEvent>
#include <QPointer>
#include <QTimer>
#include <QWidget>

namespace platform {
namespace {

int requests = 0;
readme::InputMethod lastMode = readme::InputMethod::On;

// ---- on entry ------------------------------------------------------------------

void requestSwitch(QWidget* control, readme::InputMethod mode)
{
    ++requests;
    lastMode = mode;
    inputmethodos::switchTo(control, mode);
}

// Watches one control's focus-in events.
class EntrySwitch : public QObject {
public:
    EntrySwitch(QWidget* control, readme::InputMethod mode) : QObject(control), control_(control), mode_(mode)
    {
        control->installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == control_ && event->type() == QEvent::FocusIn && !pending_) {
            // After the focus change has been handled to its end, so Qt's
            // input method module has focused the field's input context.
            pending_ = true;
            QTimer::singleShot(0, this, [this] {
                pending_ = false;
                // Only while the field still has the focus in the active
                // window: the framework acts on whatever input context has
                // the focus, which is ours only then.
                if (control_->hasFocus() && control_->isActiveWindow())
                    requestSwitch(control_, mode_);
            });
        }
        return false;
    }

private:
    QWidget* control_;
    readme::InputMethod mode_;
    bool pending_ = false;
};

}  // namespace

void switchInputMethodOnEntry(QWidget* control, readme::InputMethod mode)
{
    new EntrySwitch(control, mode);
}

namespace inputmethodseam {
int requestCount()
{
    return requests;
}
readme::InputMethod lastRequest()
{
    return lastMode;
}
}  // namespace inputmethodseam

}  // namespace platform
