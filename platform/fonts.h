// The fonts of the windows. "ＭＳ ゴシック" and "ＭＳ Ｐゴシック" are used where
// installed; elsewhere IPAGothic and IPAPGothic, drawn to the same metrics,
// stand in through font substitution so the layout keeps its widths.
#pragma once

#include <QFont>
#include <QString>

namespace platform {

// Family names of the window fonts.
QString msGothic();   // "ＭＳ ゴシック"
QString msPGothic();  // "ＭＳ Ｐゴシック"

// Registers the substitutes (once per process; safe to call again).
void installFontSubstitutes();

// A font of the given family with the character height in pixels.
QFont pixelFont(const QString& family, int pixelHeight, bool bold = false);

}  // namespace platform
