// The default error box and the plain message box. Both are modal, titled
// with the application title, with one "OK" button. A test can answer them in
// advance through the seam instead of showing them.
#pragma once

#include <QString>
#include <functional>

namespace platform {

enum class BoxKind { Error, Message };

// The error box: error icon, the message with a "." added when its last
// character sorts after ".".
void showErrorBox(const QString& message);
// The plain message box: centred on the screen, no icon; Enter and Esc press OK.
void showMessageBox(const QString& text);

// The text the error box shows for a message.
QString errorBoxText(const QString& message);

// Test seam: while set, the boxes are not shown; the hook gets the kind and
// the text that would have been shown.
void setBoxHook(std::function<void(BoxKind, const QString&)> hook);

}  // namespace platform
