// The system's half of the input method switch (inputmethod.h):
// inputmethod_posix.cpp asks fcitx5 over D-Bus, inputmethod_win.cpp asks the
// window's input context through IMM.
#pragma once

#include "readme/readme.h"

class QWidget;

namespace platform::inputmethodos {

// Asks the system's input method to be on or off for control, which has the
// focus in the active window now. Asynchronous or immediate; never waits long,
// never fails loudly.
void switchTo(QWidget* control, readme::InputMethod mode);

}  // namespace platform::inputmethodos
