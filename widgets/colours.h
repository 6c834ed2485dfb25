// Colours the layout tables fix. Where a table fixes a control's background
// (the white label panels of the main window, the white panel of the about
// window and its labels), the text colour is fixed with it: left to the
// desktop's palette, a dark colour scheme paints light-grey text on white.
#pragma once

class QWidget;

namespace widgets {

// Black text on a filled white background, whatever the desktop's palette;
// the control's children (labels on a panel) inherit both.
void applyFixedColours(QWidget* control);

}  // namespace widgets
