// The fonts of the windows. "ＭＳ ゴシック" and "ＭＳ Ｐゴシック" are used where
// installed; elsewhere IPAGothic and IPAPGothic, drawn to the same metrics,
// stand in through font substitution so the layout keeps its widths.
#pragma once

#include <QFont>
#include <QString>

class QPushButton;

namespace widgets {

// Family names of the window fonts: "ＭＳ ゴシック" and "ＭＳ Ｐゴシック" where
// installed, else the first installed substitute (IPAGothic, IPAPGothic).
QString msGothic();
QString msPGothic();

// Registers the substitutes, so a font asked for by the original names finds
// them too (once per process; safe to call again).
void installFontSubstitutes();

// A font of the given family with the character height in pixels.
QFont pixelFont(const QString& family, int pixelHeight, bool bold = false);

// Makes a push button's caption fit the button, whose size the layout tables
// fix: where the style's margins leave too little room, the button drops its
// padding; where the caption is still wider than the face (a font drawn
// wider than the one the tables assume), its font shrinks until it fits. A
// caption that fits already is left as it is.
void fitCaption(QPushButton* button);

}  // namespace widgets
