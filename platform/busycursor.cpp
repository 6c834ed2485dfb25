/*
 * Shows the wait cursor while a BusyCursor lives; each destruction undoes one override.
 */
#include "platform/busycursor.h"

#include <QApplication>

namespace platform {

BusyCursor::BusyCursor()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
}
BusyCursor::~BusyCursor()
{
    QApplication::restoreOverrideCursor();
}

}  // namespace platform
