#include "access.h"

#include <QAccessible>
#include <QEvent>
#include <QFocusFrame>
#include <QLabel>
#include <QPainter>
#include <QWidget>

namespace platform {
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

void announce(QWidget* target, const QString& text)
{
    target->setAccessibleDescription(text);
    // setAccessibleDescription sends no event for an unchanged text: a second
    // announcement of the same words is sent all the same.
    QAccessibleEvent changed(target, QAccessible::DescriptionChanged);
    QAccessible::updateAccessibility(&changed);
    QAccessibleEvent alert(target, QAccessible::Alert);
    QAccessible::updateAccessibility(&alert);
}

}  // namespace platform
