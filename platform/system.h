// The system services the program calls: the beep and opening a web address.
// The beep and the end of the application go through seams so tests can count
// them.
#pragma once

#include <QDate>
#include <QString>
#include <QUrl>
#include <functional>

class QWidget;

namespace platform {

// The system's default alert sound.
void beep();
// Opens the address in the user's web browser without waiting for it
// (QDesktopServices; tests capture it with QDesktopServices::setUrlHandler).
void openUrl(const QUrl& url);

// Loads Qt's own translations for the system's language (the standard
// dialogs' buttons and labels, the message boxes' buttons), once. The
// program's own texts are Japanese already and are not translated.
void installQtTranslations();

// Ends the event loop once the events already queued have been handled.
void endApplication();

// Today's date from the local clock.
QDate today();
// The executable's full path.
QString executablePath();

// Test seams: while set, these replace the real beep, end, clock and path.
void setBeepHook(std::function<void()> hook);
void setEndApplicationHook(std::function<void()> hook);
void setTodayHook(std::function<QDate()> hook);
void setExecutablePathHook(std::function<QString()> hook);

}  // namespace platform
