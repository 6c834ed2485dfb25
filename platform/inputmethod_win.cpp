// The input method switch on Windows: the open status of the input context
// of the control's window, through the system's IMM calls (the same state the
// language bar's あ/A shows). Qt's Windows platform gives every top-level
// window one input context, which the field uses while it has the focus.
#include "platform/inputmethod.h"
#include "platform/inputmethod_os.h"

#include <QWidget>

#include <windows.h>

#include <imm.h>  // after windows.h, which it needs

namespace platform::inputmethodos {

void switchTo(QWidget* control, readme::InputMethod mode)
{
    QWidget* window = control->window();
    if (!window || !window->windowHandle())
        return;
    const auto hwnd = reinterpret_cast<HWND>(window->winId());
    // No context: a window whose input method Qt has turned off (a control
    // that takes no input method), or a system without one. Nothing to switch.
    const HIMC context = ImmGetContext(hwnd);
    if (!context)
        return;
    ImmSetOpenStatus(context, mode == readme::InputMethod::On ? TRUE : FALSE);
    ImmReleaseContext(hwnd, context);
}

}  // namespace platform::inputmethodos

namespace platform {
// Windows has one input method interface, which Qt speaks.
QString chooseInputMethodModule()
{
    return {};
}
}  // namespace platform
