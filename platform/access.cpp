#include "access.h"

#include <QAccessible>
#include <QLabel>
#include <QWidget>

namespace platform {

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
