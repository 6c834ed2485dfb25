#include "widgets/boxes.h"

#include "bridge/fileio.h"
#include "widgets/centring.h"

#include <QApplication>
#include <QGuiApplication>
#include <QHash>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>
#include <QWindow>

namespace widgets {
namespace {
std::function<void(BoxKind, const QString&)>& boxHook()
{
    static std::function<void(BoxKind, const QString&)> hook;
    return hook;
}

std::function<bool(const QString&)>& questionHook()
{
    static std::function<bool(const QString&)> hook;
    return hook;
}

// The window that last held the activation, while it is shown; noted by
// KeyboardReturn below.
QPointer<QWidget>& lastActiveWindow()
{
    static QPointer<QWidget> window;
    return window;
}

// The window a box belongs to (its parent, and so its transient parent, which
// the compositor or window manager keeps it above): the modal window showing,
// else the active window, else the one that was active last. On Wayland no
// window of the program may hold the activation at the moment a box opens
// (the compositor decides), and a box without a parent can end up behind the
// window it blocks.
QWidget* activeOwner()
{
    if (QWidget* modal = QApplication::activeModalWidget())
        return modal;
    if (QWidget* active = QApplication::activeWindow())
        return active;
    QWidget* last = lastActiveWindow();
    return last && last->isVisible() ? last : nullptr;
}

// Notes the window (and its focused control) that had the keyboard when a
// modal window is shown, and activates it again once that modal window hides.
class KeyboardReturn : public QObject {
public:
    using QObject::QObject;

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (!watched->isWidgetType())
            return false;
        auto* w = static_cast<QWidget*>(watched);
        // A popup closing (a menu, a completion list) may leave Qt's focus
        // window ahead of the widgets' active window: see below.
        if (event->type() == QEvent::Hide && w->windowType() == Qt::Popup)
            QTimer::singleShot(0, this, &KeyboardReturn::catchUpWithFocusWindow);
        if (event->type() == QEvent::WindowActivate && w->isWindow()) {
            if (!w->isModal() && w->windowType() != Qt::Popup && w->windowType() != Qt::ToolTip)
                lastActiveWindow() = w;
            keepKeyboardInModalWindow(w);
        }
        if (!w->isWindow() || !w->isModal())
            return false;
        if (event->type() == QEvent::Show) {
            QWidget* before = QApplication::activeWindow();
            if (before && before != w && !returns_.contains(w)) {
                returns_.insert(w, {before, before->focusWidget()});
                connect(w, &QObject::destroyed, this, [this, w] { returns_.remove(w); });
            }
        } else if (event->type() == QEvent::Hide) {
            const auto it = returns_.constFind(w);
            if (it == returns_.cend())
                return false;
            const Return back = it.value();
            returns_.erase(it);
            // Once the modal window's own closing has run to its end.
            QTimer::singleShot(0, this, [back] {
                if (!back.window || !back.window->isVisible() || back.window->isMinimized())
                    return;
                // Another modal window opened meanwhile keeps the keyboard.
                if (QWidget* modal = QApplication::activeModalWidget(); modal && modal != back.window)
                    return;
                back.window->activateWindow();
                catchUpWithFocusWindow();
                if (back.focus && back.window->isAncestorOf(back.focus))
                    back.focus->setFocus(Qt::ActiveWindowFocusReason);
            });
        }
        return false;
    }

private:
    // On Wayland the compositor activates whatever window the user clicks,
    // also one a modal window blocks (kwin does not hand the activation on
    // to the modal window above it): the modal window asks for the
    // activation back, once the activation has run its course here, so the
    // keyboard stays where keys act. On X11 the window manager does this.
    static void keepKeyboardInModalWindow(QWidget* activated)
    {
        if (!QGuiApplication::platformName().startsWith(QLatin1String("wayland")))
            return;
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || modal == activated || activated->windowType() == Qt::Popup)
            return;
        QTimer::singleShot(0, modal, [modal] {
            if (modal->isVisible() && QApplication::activeModalWidget() == modal &&
                QApplication::activeWindow() != modal)
                modal->activateWindow();
        });
    }

    // Qt keeps the window the system gave the focus (the focus window) and
    // the widgets' active window apart, and brings the second in line with
    // the first except while a popup is open. When the window manager hands
    // the focus back while a modal window is closing and a popup is still up
    // (the file dialog's completion list, often while a screen reader holds
    // keys back), Qt takes the focus window but leaves no window active, and
    // the system's later word changes nothing, as the focus window is the
    // same. The window then takes keys but is not active: a screen reader,
    // which follows the active window, goes silent until the user switches
    // windows twice. Once the modal window or the popup has closed, the
    // widgets' side is brought in line (QApplication::setActiveWindow, which
    // Qt 6.5 deprecates for activateWindow: the request that the system
    // answers with nothing here).
    static void catchUpWithFocusWindow()
    {
        QWindow* focus = QGuiApplication::focusWindow();
        if (!focus || QApplication::activePopupWidget())
            return;
        QWidget* modal = QApplication::activeModalWidget();
        const QWidgetList windows = QApplication::topLevelWidgets();
        for (QWidget* window : windows) {
            if (window->windowHandle() != focus)
                continue;
            if (window->isVisible() && QApplication::activeWindow() != window && (!modal || modal == window))
                QApplication::setActiveWindow(window);
            return;
        }
    }

    struct Return {
        QPointer<QWidget> window;
        QPointer<QWidget> focus;
    };
    QHash<QObject*, Return> returns_;
};
}  // namespace

void returnKeyboardAfterModalWindows()
{
    static QPointer<KeyboardReturn> installed;
    if (installed || !qApp)
        return;
    installed = new KeyboardReturn(qApp);
    qApp->installEventFilter(installed);
}

QString errorBoxText(const QString& message)
{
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
    // A file's name is part of the text: Qt would take one that looks like
    // markup (<img ...>, <a href=...>) for rich text.
    box.setTextFormat(Qt::PlainText);
    keepCentredOnScreen(&box);
    box.exec();
}

void showMessageBox(const QString& text)
{
    if (boxHook()) {
        boxHook()(BoxKind::Message, text);
        return;
    }
    // Centred on the screen, yet belonging to the window it blocks.
    QMessageBox box(QMessageBox::NoIcon, QCoreApplication::applicationName(), text, QMessageBox::Ok,
                    activeOwner());
    box.setObjectName(QStringLiteral("MessageBox"));
    box.setTextFormat(Qt::PlainText);
    box.setWindowModality(Qt::ApplicationModal);
    box.setEscapeButton(QMessageBox::Ok);
    box.setDefaultButton(QMessageBox::Ok);
    keepCentredOnScreen(&box);
    box.exec();
}

bool askYesNo(const QString& question)
{
    if (questionHook())
        return questionHook()(question);
    QMessageBox box(QMessageBox::Question, QCoreApplication::applicationName(), question,
                    QMessageBox::Yes | QMessageBox::No, activeOwner());
    box.setObjectName(QStringLiteral("QuestionBox"));
    box.setTextFormat(Qt::PlainText);
    box.setDefaultButton(QMessageBox::No);
    box.setEscapeButton(QMessageBox::No);
    keepCentredOnScreen(&box);
    return box.exec() == QMessageBox::Yes;
}

void setQuestionHook(std::function<bool(const QString&)> hook)
{
    questionHook() = std::move(hook);
}

void setBoxHook(std::function<void(BoxKind, const QString&)> hook)
{
    boxHook() = std::move(hook);
}

bool askToConvert(const std::string& nativePath, core::Encoding encoding)
{
    const QString name = QString::fromUtf8(core::encodingName(encoding));
    return askYesNo(
        QStringLiteral("%1\nは Shift-JIS ではなく %2 で書かれた説明書です。\n\n"
                       "Shift-JIS に変換して開きますか？\n"
                       "Shift-JIS にない文字は置き換えられます。ファイルは保存するまで変わりません。")
            .arg(bridge::displayPath(nativePath), name));
}

}  // namespace widgets
