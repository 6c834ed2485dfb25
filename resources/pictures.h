// The program's pictures, all stored in its resources.
#pragma once

#include <QByteArray>
#include <QIcon>
#include <QPixmap>

namespace pictures {
QIcon windowIcon();     // 16 x 16, 16 colours
QPixmap createGlyph();  // 16 x 16 glyph of the create button
QPixmap closeGlyph();   // 16 x 16 glyph of the close button
QPixmap saveGlyph();    // 16 x 16 glyph of the preview's save button
QPixmap programIcon();  // 32 x 32, 256 colours
QByteArray logoJpeg();  // the about window's logo, JPEG bytes
}  // namespace pictures
