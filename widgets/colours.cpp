/*
 * Fixes a control's palette to black on white, computes WCAG contrast ratios from relative
 * luminance, and uses them to pick a focus colour: the palette's highlight when it reaches 3:1
 * against the given background, else the text role that goes with that background.
 */
#include "widgets/colours.h"

#include <QColor>
#include <QPalette>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace widgets {

void applyFixedColours(QWidget* control)
{
    QPalette palette = control->palette();
    // Every colour group: an inactive or disabled window keeps them too.
    palette.setColor(QPalette::Window, Qt::white);
    palette.setColor(QPalette::WindowText, Qt::black);
    palette.setColor(QPalette::Base, Qt::white);
    palette.setColor(QPalette::Text, Qt::black);
    control->setPalette(palette);
    control->setAutoFillBackground(true);
}

double contrastRatio(const QColor& a, const QColor& b)
{
    const auto luminance = [](const QColor& c) {
        const auto channel = [](double v) {
            // Linearises an sRGB channel in the range 0 to 1: low values scale linearly, the rest
            // follow the 2.4 gamma curve.
            return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
        };
        const QColor rgb = c.toRgb();
        return 0.2126 * channel(rgb.redF()) + 0.7152 * channel(rgb.greenF()) + 0.0722 * channel(rgb.blueF());
    };
    const double la = luminance(a);
    const double lb = luminance(b);
    // The 0.05 offset keeps the ratio finite: black on white gives 1.05 / 0.05 = 21, and two equal
    // colours give 1.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

bool highlightStandsOut(const QPalette& palette, QPalette::ColorRole background)
{
    return contrastRatio(palette.color(QPalette::Highlight), palette.color(background)) >= 3.0;
}

QColor focusColour(const QPalette& palette, QPalette::ColorRole background)
{
    if (highlightStandsOut(palette, background))
        return palette.color(QPalette::Highlight);
    switch (background) {
    case QPalette::Base:
        return palette.color(QPalette::Text);
    case QPalette::Button:
        return palette.color(QPalette::ButtonText);
    default:
        return palette.color(QPalette::WindowText);
    }
}

}  // namespace widgets
