// Colours the layout tables fix. Where a table fixes a control's background
// (the white label panels of the main window, the white panel of the about
// window and its labels), the text colour is fixed with it: left to the
// desktop's palette, a dark colour scheme paints light-grey text on white.
#pragma once

#include <QPalette>

class QColor;
class QWidget;

namespace widgets {

// Black text on a filled white background, whatever the desktop's palette;
// the control's children (labels on a panel) inherit both.
void applyFixedColours(QWidget* control);

// The contrast ratio of two colours as WCAG reckons it, 1 to 21.
double contrastRatio(const QColor& a, const QColor& b);

// The colour a focus indicator is drawn in over the palette's background
// colour: the highlight where it stands out from that background at 3:1 or
// more, otherwise the text that goes on that background (a dark scheme's
// highlight is often as dark as its backgrounds).
QColor focusColour(const QPalette& palette, QPalette::ColorRole background);

// True when the highlight, which the style draws a focused field's or
// button's frame in, stands out from background at 3:1 or more.
bool highlightStandsOut(const QPalette& palette, QPalette::ColorRole background);

}  // namespace widgets
