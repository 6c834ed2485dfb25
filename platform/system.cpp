#include "system.h"

#include <QApplication>
#include <QDesktopServices>

namespace platform {
namespace {
std::function<void()>& beepHook()
{
    static std::function<void()> hook;
    return hook;
}
std::function<void()>& endHook()
{
    static std::function<void()> hook;
    return hook;
}
}  // namespace

void beep()
{
    if (beepHook())
        beepHook()();
    else
        QApplication::beep();
}

void openUrl(const QUrl& url)
{
    // Hands the address to the desktop and returns without waiting for the
    // browser; a failure is not reported.
    QDesktopServices::openUrl(url);
}

void endApplication()
{
    if (endHook()) {
        endHook()();
        return;
    }
    // Queued behind the events already waiting (the preview window's release
    // among them), so they are handled before the loop stops.
    QMetaObject::invokeMethod(qApp, &QCoreApplication::quit, Qt::QueuedConnection);
}

void setBeepHook(std::function<void()> hook) { beepHook() = std::move(hook); }
void setEndApplicationHook(std::function<void()> hook) { endHook() = std::move(hook); }

}  // namespace platform
