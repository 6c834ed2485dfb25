// The system services the program calls: the beep, opening a web address,
// the end of the application, and what the windows would otherwise ask of the
// operating system themselves (the process, its working folder, the request
// to end). The beep and the end of the application go through seams so tests
// can count them.
//
// The calls that differ from one system to another live in a half of their
// own: system_posix.cpp here; a Windows half sits beside it as system_win.cpp.
#pragma once

#include <QDate>
#include <QString>
#include <QUrl>
#include <cstdint>
#include <functional>
#include <string>

class QObject;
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

// This process's id.
std::int64_t processId();
// Whether the existing file or folder at path belongs to a user other than
// the one this process runs as (always false where files have no such owner
// the program could tell: Windows).
bool belongsToAnotherUser(const QString& path);
// The working folder as the system's bytes (which need not be UTF-8); "."
// when it cannot be read.
std::string currentFolder();

// Marks this process, for as long as it runs, as a running Bunzora that the
// Windows installer and uninstaller look for before they replace or remove
// the program's files (a named mutex; see system_win.cpp). Nothing elsewhere.
void markRunning();

// Runs then in the event loop, once, when the system asks the program to end
// (SIGTERM or SIGHUP), instead of the program being killed on the spot. Only
// while context lives; a later call replaces the earlier one.
void whenSystemAsksToEnd(QObject* context, std::function<void()> then);

// Test seams: while set, these replace the real beep, end, clock and path.
void setBeepHook(std::function<void()> hook);
void setEndApplicationHook(std::function<void()> hook);
void setTodayHook(std::function<QDate()> hook);
void setExecutablePathHook(std::function<QString()> hook);

}  // namespace platform
