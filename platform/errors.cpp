#include "errors.h"

#include "boxes.h"

namespace platform {

void reportError(const QString& message)
{
    showErrorBox(message);
}

}  // namespace platform
