#include "widgets/access.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QEvent>
#include <QFocusFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QPainter>
#include <QTimer>
#include <QWidget>

#include <chrono>

namespace widgets {
namespace {

// A transparent layer over a button that paints the ring; it follows the
// button's size and focus. A QFocusFrame, so that a screen reader, which
// skips focus frames, does not meet it as a child of the button.
class FocusRing : public QFocusFrame {
public:
    explicit FocusRing(QWidget* button) : QFocusFrame(button)
    {
        setObjectName(QStringLiteral("focusRing"));
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setFocusPolicy(Qt::NoFocus);
        setGeometry(button->rect());
        button->installEventFilter(this);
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
            update();
            break;
        default:
            break;
        }
        return false;
    }
    void paintEvent(QPaintEvent*) override
    {
        if (!parentWidget()->hasFocus())
            return;
        QPainter painter(this);
        painter.setPen(QPen(parentWidget()->palette().color(QPalette::ButtonText), 1, Qt::DotLine));
        painter.drawRect(rect().adjusted(3, 3, -4, -4));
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

    void tell(const QString& message)
    {
        // Showing sends the "showing" change a screen reader on Linux
        // presents for a notification; hidden first, so that a second
        // announcement within the ten seconds is sent as well.
        hide();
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
};

// A notice's accessible face: the notification role, and its message as
// its name (kept out of the widget's own accessible name, whose change would
// be sent as an event of its own).
class NoticeInterface : public QAccessibleWidget {
public:
    explicit NoticeInterface(Notice* notice) : QAccessibleWidget(notice, QAccessible::Notification) { }
    QString text(QAccessible::Text kind) const override
    {
        if (kind == QAccessible::Name)
            return static_cast<const Notice*>(widget())->message();
        return QAccessibleWidget::text(kind);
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
    new FocusRing(button);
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

}  // namespace widgets
