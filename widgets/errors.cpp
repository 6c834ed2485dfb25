/*
 * Backs the guard's error report by showing the default error box.
 */
#include "widgets/errors.h"

#include "widgets/boxes.h"

namespace widgets {

void reportError(const QString& message)
{
    showErrorBox(message);
}

}  // namespace widgets
