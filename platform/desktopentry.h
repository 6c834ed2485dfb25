// The desktop entry of a copy run from its folder. On Wayland a dock or task
// bar finds a window's icon only through the desktop entry its app id names
// (setWindowIcon reaches no compositor), and a copy unpacked from the
// portable archive has none installed. Such a copy writes one for itself in
// the user's applications folder ($XDG_DATA_HOME/applications, default
// ~/.local/share/applications): its app id as the name, the icon beside the
// program as its icon, hidden from the menus (NoDisplay), marked as the
// program's own.
//
// Never over an entry of the user's or of a package: where another entry of
// that name exists, nothing is written, and an entry of the program's own is
// removed once a package has installed one (it would hide the package's from
// the menus). An entry of the program's own is brought up to date when the
// copy has moved.
#pragma once

#include <QString>

namespace platform {

enum class DesktopEntry {
    Written,      // written, or brought up to date
    UpToDate,     // the program's own entry already names this copy
    Removed,      // the program's own entry removed: a package has its own
    NotPortable,  // not a copy run from its folder with its icon beside it
    Taken,        // another entry of that name exists: left alone
    Failed,       // could not be written (the dock then shows a generic icon)
};

// For the program at exePath with the app id appId.
DesktopEntry registerPortableCopy(const QString& appId, const QString& exePath);

}  // namespace platform
