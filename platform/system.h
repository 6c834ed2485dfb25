// The system services the program calls: the beep and opening a web address.
// The beep and the end of the application go through seams so tests can count
// them.
#pragma once

#include <QUrl>
#include <functional>

class QWidget;

namespace platform {

// The system's default alert sound.
void beep();
// Opens the address in the user's web browser without waiting for it
// (QDesktopServices; tests capture it with QDesktopServices::setUrlHandler).
void openUrl(const QUrl& url);

// Ends the event loop once the events already queued have been handled.
void endApplication();

// Test seams: while set, these replace the real beep and the real end.
void setBeepHook(std::function<void()> hook);
void setEndApplicationHook(std::function<void()> hook);

}  // namespace platform
