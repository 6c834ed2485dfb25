#include "resources/pictures.h"

#include <QFile>
#include <QImage>

// Registers the compiled-in pictures. The resources library is static, so the
// linker keeps the generated resource code only because this refers to it.
static void registerPictures()
{
    Q_INIT_RESOURCE(pictures);
}

namespace pictures {
namespace {

void ensureRegistered()
{
    static const bool registered = (registerPictures(), true);
    (void)registered;
}

QString path(const char* name)
{
    ensureRegistered();
    return QStringLiteral(":/pictures/") + QLatin1String(name);
}

// A 16-colour picture whose bottom-left pixel gives the transparent colour.
QPixmap keyedPixmap(const char* name)
{
    QImage image(path(name));
    if (image.isNull())
        return {};
    const QRgb key = image.pixel(0, image.height() - 1);
    image = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x)
            if (line[x] == key)
                line[x] = qRgba(0, 0, 0, 0);
    }
    return QPixmap::fromImage(image);
}

}  // namespace

QIcon windowIcon()
{
    return QIcon(keyedPixmap("window.bmp"));
}

QPixmap createGlyph()
{
    return keyedPixmap("create.bmp");
}

QPixmap closeGlyph()
{
    return keyedPixmap("close.bmp");
}

QPixmap saveGlyph()
{
    return keyedPixmap("save.bmp");
}

QPixmap programIcon()
{
    return QPixmap(path("program.bmp"));
}

QByteArray logoJpeg()
{
    QFile file(path("logo.jpg"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

}  // namespace pictures
