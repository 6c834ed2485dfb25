// The default error box and the plain message box. Both are modal, titled
// with the application title, with one "OK" button. A test can answer them in
// advance through the seam instead of showing them.
#pragma once

#include "core/document.h"

#include <QString>
#include <functional>

namespace widgets {

enum class BoxKind { Error, Message };

// Both boxes are centred on the screen by their outer frame, also once a
// window manager has framed them.
// The error box: error icon, the message with a "." added when its last
// character sorts after ".".
void showErrorBox(const QString& message);
// The plain message box: centred on the screen, no icon; Enter and Esc press OK.
void showMessageBox(const QString& text);

// A question with Yes and No (No the default and Esc); true for Yes.
bool askYesNo(const QString& question);

// The text the error box shows for a message.
QString errorBoxText(const QString& message);

// From now on, whenever a modal window closes (a box, a file dialog, the
// about window, a question a dialog asks), the window that had the keyboard
// before it opened is activated again, with the focus where it was. A window
// manager does this itself; on a display without one the keyboard would
// otherwise go nowhere, or reach the field while the window's shortcuts stay
// dead. On Wayland, where the compositor activates whatever window is
// clicked, a modal window also takes the activation back from a window it
// blocks. The boxes belong to (have as parent) the modal window showing, else
// the active window, else the window that was active last. Calling it again
// has no further effect.
void returnKeyboardAfterModalWindows();

// Test seam: while set, the boxes are not shown; the hook gets the kind and
// the text that would have been shown.
void setBoxHook(std::function<void(BoxKind, const QString&)> hook);
// Test seam: while set, the question is not shown; the hook gets its text
// and gives the answer.
void setQuestionHook(std::function<bool(const QString&)> hook);

// The question before a UTF-8 or UTF-16 readme is converted to Shift-JIS (bridge::openReadme); true when the author agrees.
bool askToConvert(const std::string& nativePath, core::Encoding encoding);

}  // namespace widgets
