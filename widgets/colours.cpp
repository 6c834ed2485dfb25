#include "widgets/colours.h"

#include <QPalette>
#include <QWidget>

namespace widgets {

void applyFixedColours(QWidget* control)
{
    QPalette palette = control->palette();
    // Every colour group: an inactive or disabled window keeps them too.
    palette.setColor(QPalette::Window, Qt::white);
    palette.setColor(QPalette::WindowText, Qt::black);
    palette.setColor(QPalette::Base, Qt::white);
    palette.setColor(QPalette::Text, Qt::black);
    control->setPalette(palette);
    control->setAutoFillBackground(true);
}

}  // namespace widgets
