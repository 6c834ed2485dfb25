/*
 * Shows the error box and the plain message box, each as a QMessageBox run modally by exec().
 * While a hook set through setBoxHook is present, neither box appears and the hook gets the kind
 * and the text instead. The hook is kept in a function-local static, so it exists on its first
 * use.
 */
#include "boxes.h"

#include <QApplication>
#include <QGuiApplication>
#include <QMessageBox>
#include <QScreen>

namespace platform {
namespace {
std::function<void(BoxKind, const QString&)>& boxHook()
{
    static std::function<void(BoxKind, const QString&)> hook;
    return hook;
}

// The active modal widget comes first, so the error box sits over an open dialog rather than its
// main window; with neither present the owner is null.
QWidget* activeOwner()
{
    return QApplication::activeModalWidget() ? QApplication::activeModalWidget()
                                             : QApplication::activeWindow();
}
}  // namespace

QString errorBoxText(const QString& message)
{
    // A "." is added only when the last character's code is above '.'. For example, "Failed"
    // becomes "Failed.", while "Done." and "Stop!" stay as they are, since '!' is below '.'.
    if (!message.isEmpty() && message.back() > QLatin1Char('.'))
        return message + QLatin1Char('.');
    return message;
}

void showErrorBox(const QString& message)
{
    const QString text = errorBoxText(message);
    if (boxHook()) {
        boxHook()(BoxKind::Error, text);
        return;
    }
    QMessageBox box(QMessageBox::Critical, QCoreApplication::applicationName(), text, QMessageBox::Ok,
                    activeOwner());
    box.setObjectName(QStringLiteral("ErrorBox"));
    box.exec();
}

void showMessageBox(const QString& text)
{
    if (boxHook()) {
        boxHook()(BoxKind::Message, text);
        return;
    }
    QMessageBox box(QMessageBox::NoIcon, QCoreApplication::applicationName(), text, QMessageBox::Ok);
    box.setObjectName(QStringLiteral("MessageBox"));
    box.setWindowModality(Qt::ApplicationModal);
    box.setEscapeButton(QMessageBox::Ok);
    box.setDefaultButton(QMessageBox::Ok);
    box.adjustSize();
    // The box has no owner, so it is centred by hand on the primary screen.
    if (QScreen* screen = QGuiApplication::primaryScreen())
        box.move(screen->geometry().center() - box.rect().center());
    box.exec();
}

void setBoxHook(std::function<void(BoxKind, const QString&)> hook)
{
    boxHook() = std::move(hook);
}

}  // namespace platform
