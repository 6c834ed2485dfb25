// The fonts of the windows. "ＭＳ ゴシック" and "ＭＳ Ｐゴシック" are used where
// installed; elsewhere IPAGothic and IPAPGothic, drawn to the same metrics,
// stand in through font substitution so the layout keeps its widths.
#pragma once

#include <QFont>
#include <QString>

namespace platform {

// Family names of the window fonts: "ＭＳ ゴシック" and "ＭＳ Ｐゴシック" where
// installed, else the first installed substitute (IPAGothic, IPAPGothic).
QString msGothic();
QString msPGothic();

// Registers the substitutes, so a font asked for by the original names finds
// them too (once per process; safe to call again).
void installFontSubstitutes();

// A font of the given family with the character height in pixels.
QFont pixelFont(const QString& family, int pixelHeight, bool bold = false);

}  // namespace platform
