// Decoding of JPEG images held in memory, through libjpeg.
#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

namespace jpeg {

// Decodes a whole JPEG image (baseline or progressive; colour or grey) into a
// QImage::Format_RGB32 image. Returns a null image and sets *error (when given)
// if the data is not a JPEG image, is cut short or damaged, or is too large to
// hold; libjpeg's warnings count as errors, so a truncated image is refused
// rather than shown half grey.
QImage decode(const QByteArray& data, QString* error = nullptr);

}  // namespace jpeg
