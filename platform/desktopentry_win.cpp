// Windows takes a window's icon from the window itself: nothing to write.
#include "platform/desktopentry.h"

namespace platform {
DesktopEntry registerPortableCopy(const QString&, const QString&)
{
    return DesktopEntry::NotPortable;
}
}  // namespace platform
