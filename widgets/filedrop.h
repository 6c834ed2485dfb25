// Files dropped on the program's windows. One event filter on the application
// sees every drag that reaches a registered window, whichever control is under
// the pointer: a drag that carries a local file is taken by the window itself
// (the controls never see it, so a text box never inserts the file's address)
// and its first file is handed to the window's open command. A drag without a
// local file (plain text, a web address) goes to the controls as before.
#pragma once

#include <functional>
#include <string>

class QMimeData;
class QWidget;

namespace widgets {

// Makes window take dropped files: open runs with the first local file of a
// drop, as the system's bytes (which need not be UTF-8), once the drop has finished (queued, so a box the command shows never
// holds up the program the file came from). Drops are refused while a modal
// window is up. Safe to call again for the same window: the last open counts.
void acceptFileDrops(QWidget* window, std::function<void(const std::string& nativePath)> open);

// The first local file a drag carries, as the system's bytes, or an empty
// string. Taken from the address's percent-encoded bytes, not from Qt's
// decoded text, which would turn a name that is not UTF-8 into another one.
std::string firstDroppedFile(const QMimeData* data);

}  // namespace widgets
