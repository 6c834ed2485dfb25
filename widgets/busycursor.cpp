/*
 * Pushes the wait cursor onto Qt's override cursor stack on construction and pops it on
 * destruction.
 */
#include "widgets/busycursor.h"

#include <QApplication>

namespace widgets {

BusyCursor::BusyCursor()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
}
BusyCursor::~BusyCursor()
{
    QApplication::restoreOverrideCursor();
}

}  // namespace widgets
