// Draws the program's pictures and writes them in the formats the windows
// expect. Run once by makepictures.sh; its output is committed, so a normal
// build never runs it.
//
//   program.bmp   32 x 32, 8 bits per pixel, 256-entry colour table, BI_RGB
//   window.bmp    16 x 16, 4 bits per pixel, 16 colours (the window icon)
//   create.bmp    16 x 16, 4 bits per pixel, 16 colours (glyph of "作成")
//   close.bmp     16 x 16, 4 bits per pixel, 16 colours (glyph of "閉じる")
//   save.bmp      16 x 16, 4 bits per pixel, 16 colours (glyph of "保存")
//   logo.jpg      150 x 50, JFIF 1.01, baseline, YCbCr with 2x2 chroma subsampling
//   progressive.jpg  the same logo coded progressively (a decoder test input)
//
// In the 16-colour pictures the colour of the bottom-left pixel is the
// transparent colour, as for button glyphs.

#include <QColor>
#include <QDir>
#include <QFile>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QSet>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <jpeglib.h>

namespace {

[[noreturn]] void fail(const QString& what)
{
    std::fprintf(stderr, "makepictures: %s\n", qPrintable(what));
    std::exit(1);
}

void put16(QByteArray& b, quint16 v)
{
    b.append(char(v & 0xFF));
    b.append(char(v >> 8));
}
void put32(QByteArray& b, quint32 v)
{
    for (int i = 0; i < 4; ++i)
        b.append(char((v >> (8 * i)) & 0xFF));
}

// Writes an indexed image as an uncompressed Windows bitmap (BITMAPINFOHEADER,
// bottom-up rows padded to 4 bytes) with a colour table of exactly paletteSize
// entries.
QByteArray bmpIndexed(const QImage& indexed, int bitsPerPixel, int paletteSize)
{
    const int w = indexed.width(), h = indexed.height();
    const int stride = ((w * bitsPerPixel + 31) / 32) * 4;
    const quint32 pixelOffset = 14 + 40 + 4 * paletteSize;
    const quint32 imageSize = stride * h;

    QByteArray b;
    b.append("BM");
    put32(b, pixelOffset + imageSize);
    put16(b, 0);
    put16(b, 0);
    put32(b, pixelOffset);

    put32(b, 40);
    put32(b, w);
    put32(b, h);
    put16(b, 1);
    put16(b, bitsPerPixel);
    put32(b, 0);  // BI_RGB
    put32(b, imageSize);
    put32(b, 3780);  // 96 dots per inch
    put32(b, 3780);
    put32(b, paletteSize);
    put32(b, 0);

    const QList<QRgb> table = indexed.colorTable();
    for (int i = 0; i < paletteSize; ++i) {
        const QRgb c = i < table.size() ? table[i] : qRgb(0, 0, 0);
        b.append(char(qBlue(c)));
        b.append(char(qGreen(c)));
        b.append(char(qRed(c)));
        b.append(char(0));
    }
    for (int y = h - 1; y >= 0; --y) {
        QByteArray row(stride, '\0');
        for (int x = 0; x < w; ++x) {
            const int index = indexed.pixelIndex(x, y);
            if (bitsPerPixel == 8)
                row[x] = char(index);
            else
                row[x / 2] = char(row[x / 2] | (x % 2 ? index : index << 4));
        }
        b.append(row);
    }
    return b;
}

void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
        fail(QStringLiteral("cannot write ") + path);
}

// The standard 16-colour palette.
const QList<QRgb> kVga16 = {
    qRgb(0, 0, 0),       qRgb(128, 0, 0),   qRgb(0, 128, 0),   qRgb(128, 128, 0),
    qRgb(0, 0, 128),     qRgb(128, 0, 128), qRgb(0, 128, 128), qRgb(192, 192, 192),
    qRgb(128, 128, 128), qRgb(255, 0, 0),   qRgb(0, 255, 0),   qRgb(255, 255, 0),
    qRgb(0, 0, 255),     qRgb(255, 0, 255), qRgb(0, 255, 255), qRgb(255, 255, 255),
};

// Letters of the pixel art below and their palette entries.
int vgaIndex(char c)
{
    switch (c) {
    case 'k':
        return 0;  // black
    case 'm':
        return 1;  // maroon
    case 'G':
        return 2;  // green
    case 'o':
        return 3;  // olive
    case 'n':
        return 4;  // navy
    case 'p':
        return 5;  // purple
    case 't':
        return 6;  // teal
    case 's':
        return 7;  // silver
    case 'g':
        return 8;  // grey
    case 'r':
        return 9;  // red
    case 'l':
        return 10;  // lime
    case 'y':
        return 11;  // yellow
    case 'b':
        return 12;  // blue
    case '.':
        return 13;  // fuchsia: transparent
    case 'a':
        return 14;  // aqua
    case 'w':
        return 15;  // white
    }
    fail(QStringLiteral("unknown pixel letter ") + QChar(c));
}

QImage pixelArt(const char* const rows[16])
{
    QImage img(16, 16, QImage::Format_Indexed8);
    img.setColorTable(kVga16);
    for (int y = 0; y < 16; ++y) {
        if (std::strlen(rows[y]) != 16)
            fail(QStringLiteral("pixel art row %1 is not 16 wide").arg(y));
        for (int x = 0; x < 16; ++x)
            img.setPixel(x, y, vgaIndex(rows[y][x]));
    }
    return img;
}

// A sheet of paper with lines of text over a strip of blue sky.
const char* const kWindowIcon[16] = {
    "................", "..kkkkkkkkk.....", "..kwwwwwwwkk....", "..kwwwwwwwksk...",
    "..kwnnnnnwkkkk..", "..kwwwwwwwwwwk..", "..kwnnnnnnnnwk..", "..kwwwwwwwwwwk..",
    "..kwnnnnnnwwwk..", "..kwwwwwwwwwwk..", "..kbbbbbbbbbbk..", "..kbbwwbbbbbbk..",
    "..kbwwwwbbwwbk..", "..kaaaaaaaaaak..", "..kkkkkkkkkkkk..", "................",
};

// A sheet of paper and a pencil writing on it.
const char* const kCreateGlyph[16] = {
    "................", ".kkkkkkkk.......", ".kwwwwwwkk......", ".kwwwwwwksk..kk.",
    ".kwnnnnwkkkkkrrk", ".kwwwwwwwwwkrrrk", ".kwnnnnnnwkyrrk.", ".kwwwwwwwkyyyk..",
    ".kwnnnnnkyyyk...", ".kwwwwwkyyyk....", ".kwnnnkoyyk.....", ".kwwwksoyk......",
    ".kwwwkssk.......", ".kwwwkkk........", ".kkkkkkkkkk.....", "................",
};

// An open door with an arrow leaving through it.
const char* const kCloseGlyph[16] = {
    "................", ".kkkkkkkkk......", ".kgggggggk......", ".kgmm....k......",
    ".kgmmm...k......", ".kgmmmm..k..r...", ".kgmmmm..k..rr..", ".kgmymm.rrrrrrr.",
    ".kgmmmm..k..rr..", ".kgmmmm..k..r...", ".kgmmmm..k......", ".kgmmmm..k......",
    ".kgmmmm..k......", ".kgkmmm..k......", ".kkkkkkkkk......", "................",
};

// A floppy disk: the shutter at the top, the label below.
const char* const kSaveGlyph[16] = {
    "................", ".kkkkkkkkkkkkkk.", ".knnsssssssgnnk.", ".knnsssssssgnnk.",
    ".knnssskkssgnnk.", ".knnssskkssgnnk.", ".knnsssssssgnnk.", ".knnnnnnnnnnnnk.",
    ".knnnnnnnnnnnnk.", ".knnwwwwwwwwnnk.", ".knnwkkkkkkwnnk.", ".knnwwwwwwwwnnk.",
    ".knnwkkkkkwwnnk.", ".knnwwwwwwwwnnk.", ".kkkkkkkkkkkkkk.", "................",
};

void drawSheet(QPainter& p, const QRectF& r, qreal fold, const QColor& lines, qreal lineWidth)
{
    QPainterPath sheet;
    sheet.moveTo(r.topLeft());
    sheet.lineTo(r.right() - fold, r.top());
    sheet.lineTo(r.right(), r.top() + fold);
    sheet.lineTo(r.bottomRight());
    sheet.lineTo(r.bottomLeft());
    sheet.closeSubpath();
    p.setPen(QPen(QColor(40, 50, 80), 1));
    p.setBrush(Qt::white);
    p.drawPath(sheet);
    QPainterPath corner;
    corner.moveTo(r.right() - fold, r.top());
    corner.lineTo(r.right() - fold, r.top() + fold);
    corner.lineTo(r.right(), r.top() + fold);
    corner.closeSubpath();
    p.setBrush(QColor(200, 210, 225));
    p.drawPath(corner);
    p.setPen(QPen(lines, lineWidth));
    const qreal left = r.left() + 3.5;
    for (qreal y = r.top() + fold + 3; y < r.bottom() - 3; y += 4) {
        const qreal right = (int(y) % 3 == 0) ? r.right() - 7 : r.right() - 3.5;
        p.drawLine(QPointF(left, y), QPointF(right, y));
    }
}

void drawCloud(QPainter& p, qreal x, qreal y, qreal s, int alpha)
{
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 255, 255, alpha));
    QPainterPath cloud;
    cloud.addEllipse(QPointF(x, y), 7 * s, 4.5 * s);
    cloud.addEllipse(QPointF(x + 7 * s, y - 2.5 * s), 6 * s, 5.5 * s);
    cloud.addEllipse(QPointF(x + 14 * s, y), 7 * s, 4.5 * s);
    cloud.setFillRule(Qt::WindingFill);
    p.drawPath(cloud.simplified());
}

// The about window's logo: the maker's name over a sky with a sheet of paper.
QImage drawLogo()
{
    QImage img(150, 50, QImage::Format_RGB32);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);

    QLinearGradient sky(0, 0, 0, 50);
    sky.setColorAt(0, QColor(22, 70, 160));
    sky.setColorAt(1, QColor(120, 190, 240));
    p.fillRect(img.rect(), sky);
    drawCloud(p, 96, 40, 1.2, 120);
    drawCloud(p, 126, 12, 0.8, 90);

    drawSheet(p, QRectF(8.5, 7.5, 26, 35), 8, QColor(60, 110, 200), 1.5);

    QFont kanji(QStringLiteral("IPAPGothic"));
    kanji.setPixelSize(24);
    kanji.setBold(true);
    p.setFont(kanji);
    p.setPen(QColor(10, 30, 80, 140));
    p.drawText(QRectF(44, 3, 70, 30), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("文空"));
    p.setPen(Qt::white);
    p.drawText(QRectF(43, 2, 70, 30), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("文空"));

    QFont latin(QStringLiteral("DejaVu Sans"));
    latin.setPixelSize(9);
    latin.setBold(true);
    latin.setLetterSpacing(QFont::AbsoluteSpacing, 0.2);
    p.setFont(latin);
    p.setPen(QColor(255, 255, 255, 235));
    p.drawText(QRectF(44, 32, 104, 14), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("BUNZORA PROJECT"));
    p.end();
    return img;
}

// The program icon: a sheet of paper on a disc of sky, on white.
QImage drawProgramIcon()
{
    QImage img(32, 32, QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    QRadialGradient disc(QPointF(16, 16), 15);
    disc.setColorAt(0, QColor(150, 205, 245));
    disc.setColorAt(1, QColor(40, 100, 190));
    p.setPen(Qt::NoPen);
    p.setBrush(disc);
    p.drawEllipse(QPointF(16, 16), 15, 15);
    drawSheet(p, QRectF(8.5, 4.5, 16, 22), 5, QColor(30, 70, 160), 1);
    p.end();
    return img;
}

// An 8-bit picture with a colour table of 256 entries: the image's own colours
// when there are no more than 256 of them, otherwise a colour cube with greys.
QImage to256Colours(const QImage& img)
{
    QSet<QRgb> seen;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            seen.insert(img.pixel(x, y) | 0xFF000000u);
    QList<QRgb> table;
    if (seen.size() <= 256) {
        table = QList<QRgb>(seen.begin(), seen.end());
        std::sort(table.begin(), table.end());
    } else {
        for (int r = 0; r < 6; ++r)
            for (int g = 0; g < 6; ++g)
                for (int b = 0; b < 6; ++b)
                    table.append(qRgb(r * 51, g * 51, b * 51));
        for (int i = 0; table.size() < 256; ++i) {
            const int v = 8 + i * 6;
            table.append(qRgb(v, v, v));
        }
    }
    while (table.size() < 256)
        table.append(qRgb(0, 0, 0));
    return img.convertToFormat(QImage::Format_Indexed8, table, Qt::ThresholdDither);
}

QByteArray jpeg(const QImage& rgb32, bool progressive)
{
    jpeg_compress_struct cinfo;
    jpeg_error_mgr jerr;
    cinfo.err = jpeg_std_error(&jerr);  // exits the tool on error
    jpeg_create_compress(&cinfo);
    unsigned char* out = nullptr;
    unsigned long outSize = 0;
    jpeg_mem_dest(&cinfo, &out, &outSize);
    cinfo.image_width = rgb32.width();
    cinfo.image_height = rgb32.height();
    cinfo.input_components = 4;
    cinfo.in_color_space = JCS_EXT_BGRX;
    jpeg_set_defaults(&cinfo);  // JFIF 1.01, YCbCr, Y 2x2 / Cb 1x1 / Cr 1x1
    cinfo.comp_info[0].h_samp_factor = 2;
    cinfo.comp_info[0].v_samp_factor = 2;
    cinfo.comp_info[1].h_samp_factor = cinfo.comp_info[1].v_samp_factor = 1;
    cinfo.comp_info[2].h_samp_factor = cinfo.comp_info[2].v_samp_factor = 1;
    cinfo.density_unit = 1;
    cinfo.X_density = cinfo.Y_density = 96;
    jpeg_set_quality(&cinfo, 90, TRUE);
    if (progressive)
        jpeg_simple_progression(&cinfo);
    jpeg_start_compress(&cinfo, TRUE);
    while (cinfo.next_scanline < cinfo.image_height) {
        JSAMPROW row = const_cast<JSAMPROW>(rgb32.constScanLine(int(cinfo.next_scanline)));
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    QByteArray bytes(reinterpret_cast<const char*>(out), int(outSize));
    std::free(out);
    return bytes;
}

}  // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: makepictures <pictures folder> <decoder test data folder>\n");
        return 2;
    }
    const QDir pictures(QString::fromLocal8Bit(argv[1]));
    const QDir testData(QString::fromLocal8Bit(argv[2]));

    writeFile(pictures.filePath("program.bmp"), bmpIndexed(to256Colours(drawProgramIcon()), 8, 256));
    writeFile(pictures.filePath("window.bmp"), bmpIndexed(pixelArt(kWindowIcon), 4, 16));
    writeFile(pictures.filePath("create.bmp"), bmpIndexed(pixelArt(kCreateGlyph), 4, 16));
    writeFile(pictures.filePath("close.bmp"), bmpIndexed(pixelArt(kCloseGlyph), 4, 16));
    writeFile(pictures.filePath("save.bmp"), bmpIndexed(pixelArt(kSaveGlyph), 4, 16));

    const QImage logo = drawLogo();
    writeFile(pictures.filePath("logo.jpg"), jpeg(logo, false));
    writeFile(testData.filePath("progressive.jpg"), jpeg(logo, true));
    return 0;
}
