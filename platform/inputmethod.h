// Switching the desktop's input method on entry. Each field says whether the
// author types Japanese in it (the input method on) or plain letters and
// digits (off); whenever such a control gains the keyboard focus, by a click,
// Tab, Shift+Tab, the program's own focus moves or the activation of its
// window, the running input method framework is asked to switch accordingly.
//
// fcitx5: its controller on the session bus (org.fcitx.Fcitx5, /controller,
// Activate / Deactivate), which acts on the input context that has the focus:
// the field's window's, since the request is sent only while the field holds
// the focus and after Qt's fcitx module has told fcitx5 so.
// ibus offers a program no such switch: it takes requests for an input
// context only from the connection that made it (Qt's ibus module, which has
// none), and Qt 6.4's ibus module does not pass on the input hints. Under
// ibus the state carries from field to field, as the author left it.
//
// Every request is asynchronous, with a short timeout; nothing waits for the
// answer, and a framework that is missing, slow or refuses changes nothing and
// prints nothing. Qt's input method hint (prefer Latin in the fields where
// the input method is off) is kept as well, for the frameworks that read it.
#pragma once

#include "readme/readme.h"

#include <QString>

class QWidget;

namespace platform {

// Switches the input method to `mode` (the field table's own setting) each
// time `control` gains the focus.
void switchInputMethodOnEntry(QWidget* control, readme::InputMethod mode);

// Called before the application exists. Qt 6.4 reaches an input method on
// Wayland only through a text input protocol the compositor offers (v1 or
// v2: KDE's) or through a module of the input method's own. On a compositor
// with neither (GNOME, sway: text-input v3 only), with fcitx5 running on the
// session bus, Qt's fcitx module installed and no module chosen by hand
// (QT_IM_MODULE), this chooses the fcitx module, which reaches fcitx5 over
// D-Bus, and returns its name; otherwise it changes nothing and returns an
// empty string.
QString chooseInputMethodModule();

// Test seam: how many switch requests have been sent since the start, and the
// mode of the last one.
namespace inputmethodseam {
int requestCount();
readme::InputMethod lastRequest();
}  // namespace inputmethodseam

}  // namespace platform
