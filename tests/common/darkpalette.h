// The dark colour scheme the window tests paint under: light text on dark
// backgrounds, as a dark desktop theme gives, so that a control whose
// background is fixed white shows whether it fixed its text colour too.
#pragma once

#include <QColor>
#include <QPalette>

inline QPalette darkPalette()
{
    QPalette dark;
    dark.setColor(QPalette::Window, QColor(45, 45, 48));
    dark.setColor(QPalette::WindowText, QColor(220, 220, 220));
    dark.setColor(QPalette::Base, QColor(30, 30, 30));
    dark.setColor(QPalette::Text, QColor(220, 220, 220));
    dark.setColor(QPalette::Button, QColor(60, 60, 64));
    dark.setColor(QPalette::ButtonText, QColor(220, 220, 220));
    return dark;
}
