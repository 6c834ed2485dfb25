/*
 * Reports an error to the user through the error box.
 */
#include "platform/errors.h"

#include "platform/boxes.h"

namespace platform {

void reportError(const QString& message)
{
    showErrorBox(message);
}

}  // namespace platform
