#include "platform/system.h"

#include <QApplication>
#include <QDesktopServices>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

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
std::function<QDate()>& todayHook()
{
    static std::function<QDate()> hook;
    return hook;
}
std::function<QString()>& pathHook()
{
    static std::function<QString()> hook;
    return hook;
}
}  // namespace

QDate today()
{
    return todayHook() ? todayHook()() : QDate::currentDate();
}

QString executablePath()
{
    return pathHook() ? pathHook()() : QCoreApplication::applicationFilePath();
}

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

void installQtTranslations()
{
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    // "qt" loads the catalogues of every installed Qt module (qtbase among
    // them). A static Qt (the Windows program) has no such folder; its
    // program carries qtbase's catalogue in its resources instead.
    auto* translator = new QTranslator(qApp);
    if (translator->load(QLocale::system(), QStringLiteral("qt"), QStringLiteral("_"),
                         QLibraryInfo::path(QLibraryInfo::TranslationsPath)) ||
        translator->load(QLocale::system(), QStringLiteral("qtbase"), QStringLiteral("_"),
                         QStringLiteral(":/qt-translations")))
        QCoreApplication::installTranslator(translator);
    else
        delete translator;
}

void endApplication()
{
    if (endHook()) {
        endHook()();
        return;
    }
    // Queued behind the events already waiting (the preview window's release
    // among them), so they are handled before the loop stops. exit() rather
    // than quit(): a quit would ask every window to close once more.
    QMetaObject::invokeMethod(
        qApp, [] { QCoreApplication::exit(0); }, Qt::QueuedConnection);
}

void setBeepHook(std::function<void()> hook)
{
    beepHook() = std::move(hook);
}
void setEndApplicationHook(std::function<void()> hook)
{
    endHook() = std::move(hook);
}
void setTodayHook(std::function<QDate()> hook)
{
    todayHook() = std::move(hook);
}
void setExecutablePathHook(std::function<QString()> hook)
{
    pathHook() = std::move(hook);
}

}  // namespace platform
