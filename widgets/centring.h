// Centring a window on its screen by its outer frame, as the program's boxes
// and its about window sit.
#pragma once

class QWidget;

namespace widgets {

// Keeps window centred on its screen (the primary screen while it has none)
// by its outer frame: each time it is shown, when it sets its size while
// shown, and once more when it is activated with a frame of another size
// than the one it was centred by. A window manager frames a window only after
// it is shown; centred by its first frame, it would sit lower and further
// right by the real frame's size. The watch lives as long as the window.
void keepCentredOnScreen(QWidget* window);

}  // namespace widgets
