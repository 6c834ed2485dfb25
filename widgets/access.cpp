#include "widgets/access.h"

#include "widgets/colours.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QEvent>
#include <QFocusFrame>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <chrono>
#include <functional>
#include <utility>

namespace widgets {
namespace {

// A transparent layer over a control that paints a ring of its own while
// the control holds the focus; it follows the control's size and focus. A
// QFocusFrame, so that a screen reader, which skips focus frames, does not
// meet it as a child of the control.
class FocusRing : public QFocusFrame {
public:
    enum class Kind {
        // A dotted ring just inside a button, in its text colour.
        InsideButton,
        // A solid ring along a field's edge, over the style's frame.
        FieldEdge,
    };

    FocusRing(QWidget* control, Kind kind) : QFocusFrame(control), kind_(kind)
    {
        setObjectName(QStringLiteral("focusRing"));
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setFocusPolicy(Qt::NoFocus);
        setGeometry(control->rect());
        control->installEventFilter(this);
        show();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::Resize:
            setGeometry(static_cast<QWidget*>(watched)->rect());
            break;
        case QEvent::FocusIn:
        case QEvent::FocusOut:
        case QEvent::PaletteChange:
            update();
            break;
        default:
            break;
        }
        return false;
    }
    void paintEvent(QPaintEvent*) override
    {
        const QWidget* control = parentWidget();
        if (!control->hasFocus())
            return;
        const QPalette& palette = control->palette();
        QPainter painter(this);
        if (kind_ == Kind::InsideButton) {
            // Every other pixel, as the system draws a focus rectangle.
            QPen dots(palette.color(QPalette::ButtonText), 1, Qt::CustomDashLine);
            dots.setDashPattern({1, 1});
            painter.setPen(dots);
            painter.drawRect(rect().adjusted(3, 3, -4, -4));
            return;
        }
        // Two pixels wide, the outer one over the style's frame, whose own
        // focus colour is too close to its unfocused outline to be seen: the
        // highlight where it stands out from both the window and the field,
        // else the field's text colour.
        const bool highlight =
            highlightStandsOut(palette, QPalette::Window) && highlightStandsOut(palette, QPalette::Base);
        painter.setPen(
            QPen(highlight ? palette.color(QPalette::Highlight) : palette.color(QPalette::Text), 2));
        painter.drawRect(QRectF(rect()).adjusted(1, 1, -1, -1));
    }

private:
    Kind kind_;
};

// The menu bar with its keyboard item framed: Qt's styles highlight an item
// only while it is pressed or under the pointer, so the item that Alt and the
// arrow keys reach would show nothing.
class KeyboardMenuBar : public QMenuBar {
public:
    explicit KeyboardMenuBar(QWidget* parent) : QMenuBar(parent)
    {
        qApp->installEventFilter(new LateAltKeptFromMenus(this));
    }

private:
    // While a screen reader listens, Qt's bridge holds each key press that
    // no shortcut took until the screen reader has seen it, then sends it
    // again (no longer the system's own: not spontaneous), while a shortcut
    // such as Alt+F acts at once. When the screen reader is slow (the first
    // keys after a start), the held Alt comes after Alt+F has opened its
    // menu, and Alt closes an open menu: the menu opened and closed at once,
    // and the next Enter ran 作成. An Alt sent again is kept from a menu that
    // opened after that Alt was pressed; an Alt pressed while the menu is
    // open still closes it.
    class LateAltKeptFromMenus : public QObject {
    public:
        using QObject::QObject;

    protected:
        bool eventFilter(QObject* watched, QEvent* event) override
        {
            const QEvent::Type type = event->type();
            if (type == QEvent::Show && qobject_cast<QMenu*>(watched)) {
                menuShown_ = ++clock_;
                // Ahead of the bridge's own filter again (the last one
                // installed sees events first), which takes the system's
                // keys and would keep the Alt pressed from here unseen.
                qApp->removeEventFilter(this);
                qApp->installEventFilter(this);
                return false;
            }
            if (type != QEvent::KeyPress && type != QEvent::KeyRelease)
                return false;
            if (static_cast<QKeyEvent*>(event)->key() != Qt::Key_Alt)
                return false;
            if (event->spontaneous()) {
                if (type == QEvent::KeyPress)
                    altPressed_ = ++clock_;
                return false;
            }
            return qobject_cast<QMenu*>(watched) && altPressed_ < menuShown_;
        }

    private:
        // When the last Alt was pressed and the last menu shown, in order.
        quint64 clock_ = 0;
        quint64 altPressed_ = 0;
        quint64 menuShown_ = 0;
    };

protected:
    void paintEvent(QPaintEvent* event) override
    {
        QMenuBar::paintEvent(event);
        QAction* item = activeAction();
        if (!item || !hasFocus())
            return;
        QPainter painter(this);
        painter.setPen(QPen(focusColour(palette(), QPalette::Window), 2));
        painter.drawRect(QRectF(actionGeometry(item)).adjusted(1, 1, -1, -1));
    }
};

// The carrier of an announcement: a child of the window that is never drawn
// (it has no size) and never takes the focus, which a screen reader meets as
// a notification named after its message while it shows.
class Notice : public QWidget {
public:
    explicit Notice(QWidget* window) : QWidget(window)
    {
        setObjectName(QStringLiteral("notice"));
        setFocusPolicy(Qt::NoFocus);
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setGeometry(0, 0, 0, 0);
        hide();
        hideLater.setSingleShot(true);
        hideLater.setInterval(std::chrono::seconds(10));
        connect(&hideLater, &QTimer::timeout, this, &QWidget::hide);
    }

    QString message() const { return text; }

    // Runs then once, a moment after something outside asks for the
    // message shown now (a screen reader fetching the words it heard of);
    // the moment is for it to hand them to its speech.
    void whenRead(std::function<void()> then) { readThen = std::move(then); }
    void noteRead()
    {
        if (!readThen)
            return;
        QTimer::singleShot(std::chrono::milliseconds(300), this, std::exchange(readThen, {}));
    }

    void tell(const QString& message)
    {
        // Showing sends the "showing" change a screen reader on Linux
        // presents for a notification; hidden first, so that a second
        // announcement within the ten seconds is sent as well.
        hide();
        readThen = {};
        text = message;
        show();
        // Windows' bridge raises a notification event for a value change
        // that carries a text; the Linux bridge has nothing to send for one.
        if (QGuiApplication::platformName() == QLatin1String("windows")) {
            QAccessibleValueChangeEvent event(this, message);
            QAccessible::updateAccessibility(&event);
        }
        hideLater.start();
    }

private:
    QString text;
    QTimer hideLater;
    std::function<void()> readThen;
};

// A notice's accessible face: the notification role, and its message as
// its name (kept out of the widget's own accessible name, whose change would
// be sent as an event of its own).
class NoticeInterface : public QAccessibleWidget {
public:
    explicit NoticeInterface(Notice* notice) : QAccessibleWidget(notice, QAccessible::Notification) { }
    QString text(QAccessible::Text kind) const override
    {
        if (kind == QAccessible::Name) {
            auto* notice = static_cast<Notice*>(widget());
            notice->noteRead();
            return notice->message();
        }
        return QAccessibleWidget::text(kind);
    }
};

// Takes every key, click and wheel turn the application gets while it
// lives, so that nothing is typed into a form already kept.
class InputHold : public QObject {
public:
    explicit InputHold(QObject* parent) : QObject(parent) { qApp->installEventFilter(this); }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::ShortcutOverride:
        case QEvent::Shortcut:
        case QEvent::InputMethod:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::Wheel:
        case QEvent::Drop:
            return true;
        default:
            return false;
        }
    }
};

QAccessibleInterface* noticeInterface(const QString&, QObject* object)
{
    if (auto* notice = dynamic_cast<Notice*>(object))
        return new NoticeInterface(notice);
    return nullptr;
}

}  // namespace

void drawFocusRingInside(QWidget* button)
{
    new FocusRing(button, FocusRing::Kind::InsideButton);
}

QMenuBar* keyboardMenuBar(QWidget* parent)
{
    return new KeyboardMenuBar(parent);
}

void drawFieldFocusRing(QWidget* field)
{
    new FocusRing(field, FocusRing::Kind::FieldEdge);
}

QString spokenName(QStringView caption)
{
    QString name;
    for (const QChar c : caption) {
        switch (c.unicode()) {
        case u'【':
        case u'】':
        case u'[':
        case u']':
        case u'：':
        case u':':
            continue;
        default:
            if (!c.isSpace())
                name += c;
        }
    }
    return name;
}

void nameAfterPanel(QWidget* field, QLabel* panel)
{
    const QString name = spokenName(panel->text());
    field->setAccessibleName(name);
    panel->setAccessibleName(name);
    panel->setBuddy(field);
}

void announce(QWidget* window, const QString& text)
{
    auto* notice = dynamic_cast<Notice*>(
        window->findChild<QWidget*>(QStringLiteral("notice"), Qt::FindDirectChildrenOnly));
    if (!notice) {
        // Before the first notice, whose events already ask for its face.
        static const bool faceKnown = (QAccessible::installFactory(noticeInterface), true);
        Q_UNUSED(faceKnown);
        notice = new Notice(window);
    }
    notice->tell(text);
}

bool screenReaderListening()
{
    return QAccessible::isActive();
}

void announceLastWord(QWidget* window, const QString& text, std::function<void()> then)
{
    auto* hold = new InputHold(qApp);
    auto finish = [hold = QPointer<InputHold>(hold), then = std::move(then)] {
        if (!hold)
            return;
        delete hold;
        then();
    };
    QTimer::singleShot(std::chrono::seconds(4), window, finish);
    announce(window, text);
    // Asked for after the announcement's own events have gone out: by a
    // screen reader that heard of it.
    if (auto* notice = dynamic_cast<Notice*>(
            window->findChild<QWidget*>(QStringLiteral("notice"), Qt::FindDirectChildrenOnly)))
        notice->whenRead(finish);
}

}  // namespace widgets
