// The program's pictures as shipped in the resources, and the JPEG decoding of
// the about window's logo, on real bytes through the real libjpeg.

#include "about/jpegdecode.h"
#include "resources/pictures.h"

#include <QApplication>
#include <QFile>
#include <QtEndian>
#include <QtTest>

namespace {

quint16 le16(const QByteArray& b, int at)
{
    return qFromLittleEndian<quint16>(b.constData() + at);
}
quint32 le32(const QByteArray& b, int at)
{
    return qFromLittleEndian<quint32>(b.constData() + at);
}
qint32 le32s(const QByteArray& b, int at)
{
    return qFromLittleEndian<qint32>(b.constData() + at);
}
int be16(const QByteArray& b, int at)
{
    return (quint8(b[at]) << 8) | quint8(b[at + 1]);
}

QByteArray readFile(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

QByteArray resource(const char* name)
{
    pictures::logoJpeg();  // makes sure the pictures are registered
    return readFile(QStringLiteral(":/pictures/") + QLatin1String(name));
}

// The logo with the frame header's height and width replaced.
QByteArray withFrameSize(QByteArray jpeg, int width, int height)
{
    const int sof = jpeg.indexOf(QByteArray("\xFF\xC0", 2));
    if (sof < 0)
        return {};
    jpeg[sof + 5] = char(height >> 8);
    jpeg[sof + 6] = char(height & 0xFF);
    jpeg[sof + 7] = char(width >> 8);
    jpeg[sof + 8] = char(width & 0xFF);
    return jpeg;
}

}  // namespace

class PicturesTest : public QObject {
    Q_OBJECT

private slots:
    void bitmapHeaders_data();
    void bitmapHeaders();
    void accessorsGiveThePictures();
    void logoIsBaselineJfifWithSubsampledChroma();
    void decodesTheLogo();
    void decodeOutcomes_data();
    void decodeOutcomes();
    void everyTruncationIsRefused();
    void damagedBytesGiveAnImageOrAnError();
};

void PicturesTest::bitmapHeaders_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("size");
    QTest::addColumn<int>("bitsPerPixel");
    QTest::addColumn<int>("colours");
    QTest::newRow("program icon") << "program.bmp" << 32 << 8 << 256;
    QTest::newRow("window icon") << "window.bmp" << 16 << 4 << 16;
    QTest::newRow("create glyph") << "create.bmp" << 16 << 4 << 16;
    QTest::newRow("close glyph") << "close.bmp" << 16 << 4 << 16;
    QTest::newRow("save glyph") << "save.bmp" << 16 << 4 << 16;
}

// Windows bitmaps with BITMAPINFOHEADER, uncompressed (BI_RGB, not RLE), a full
// colour table, and as many pixel bytes as the header says.
void PicturesTest::bitmapHeaders()
{
    QFETCH(QString, name);
    QFETCH(int, size);
    QFETCH(int, bitsPerPixel);
    QFETCH(int, colours);

    const QByteArray b = resource(name.toLatin1().constData());
    QVERIFY2(b.size() > 54, qPrintable(name));
    QCOMPARE(b.left(2), QByteArray("BM"));
    QCOMPARE(le32(b, 2), quint32(b.size()));
    QCOMPARE(le32(b, 14), 40u);         // BITMAPINFOHEADER
    QCOMPARE(le32s(b, 18), size);       // width
    QCOMPARE(le32s(b, 22), size);       // height, positive: bottom-up rows
    QCOMPARE(le16(b, 26), quint16(1));  // planes
    QCOMPARE(le16(b, 28), quint16(bitsPerPixel));
    QCOMPARE(le32(b, 30), 0u);                // BI_RGB
    QCOMPARE(le32(b, 46), quint32(colours));  // colours used
    const quint32 offset = le32(b, 10);
    QCOMPARE(offset, quint32(14 + 40 + 4 * colours));  // the table holds every colour
    const int stride = ((size * bitsPerPixel + 31) / 32) * 4;
    QCOMPARE(quint32(b.size()) - offset, quint32(stride * size));

    const QImage image = QImage::fromData(b, "BMP");
    QCOMPARE(image.size(), QSize(size, size));
}

void PicturesTest::accessorsGiveThePictures()
{
    QCOMPARE(pictures::programIcon().size(), QSize(32, 32));
    QVERIFY(!pictures::windowIcon().isNull());
    QCOMPARE(pictures::windowIcon().pixmap(16, 16).size(), QSize(16, 16));

    // The glyphs' bottom-left colour is transparent; the drawing is not.
    for (const QPixmap& glyph : {pictures::createGlyph(), pictures::closeGlyph(), pictures::saveGlyph(),
                                 pictures::windowIcon().pixmap(16, 16)}) {
        QCOMPARE(glyph.size(), QSize(16, 16));
        const QImage image = glyph.toImage();
        QCOMPARE(qAlpha(image.pixel(0, 15)), 0);
        QCOMPARE(qAlpha(image.pixel(0, 0)), 0);
        int opaque = 0;
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x)
                opaque += qAlpha(image.pixel(x, y)) == 255;
        QVERIFY2(opaque > 64, qPrintable(QString::number(opaque)));
    }
    QVERIFY(pictures::createGlyph().toImage() != pictures::closeGlyph().toImage());
    QVERIFY(pictures::saveGlyph().toImage() != pictures::createGlyph().toImage());
}

// Walks the marker segments up to the start of scan.
void PicturesTest::logoIsBaselineJfifWithSubsampledChroma()
{
    const QByteArray b = pictures::logoJpeg();
    QVERIFY(b.size() > 100);
    QCOMPARE(be16(b, 0), 0xFFD8);  // SOI

    bool sawJfif = false, sawSof0 = false;
    int at = 2;
    while (at + 4 <= b.size()) {
        QCOMPARE(quint8(b[at]), quint8(0xFF));
        const int marker = quint8(b[at + 1]);
        const int length = be16(b, at + 2);
        const int body = at + 4;
        if (marker == 0xDA)  // SOS: entropy-coded data follows
            break;
        QVERIFY2(!(marker >= 0xC1 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC),
                 qPrintable(QStringLiteral("not a baseline frame: FF%1").arg(marker, 2, 16)));
        if (marker == 0xE0 && b.mid(body, 5) == QByteArray("JFIF\0", 5)) {
            QVERIFY2(!sawSof0, "JFIF APP0 must come first");
            QCOMPARE(quint8(b[body + 5]), quint8(1));  // version 1.01
            QCOMPARE(quint8(b[body + 6]), quint8(1));
            sawJfif = true;
        }
        if (marker == 0xC0) {
            sawSof0 = true;
            QCOMPARE(quint8(b[body]), quint8(8));  // 8-bit samples
            QCOMPARE(be16(b, body + 1), 50);       // height
            QCOMPARE(be16(b, body + 3), 150);      // width
            QCOMPARE(quint8(b[body + 5]), quint8(3));
            // Component id, sampling factors (H << 4 | V), quantisation table.
            QCOMPARE(quint8(b[body + 6 + 1]), quint8(0x22));   // Y  2x2
            QCOMPARE(quint8(b[body + 9 + 1]), quint8(0x11));   // Cb 1x1
            QCOMPARE(quint8(b[body + 12 + 1]), quint8(0x11));  // Cr 1x1
        }
        at += 2 + length;
    }
    QVERIFY(sawJfif);
    QVERIFY(sawSof0);
    QCOMPARE(be16(b, b.size() - 2), 0xFFD9);  // EOI
}

void PicturesTest::decodesTheLogo()
{
    QString error = QStringLiteral("stale");
    const QImage logo = jpeg::decode(pictures::logoJpeg(), &error);
    QCOMPARE(logo.size(), QSize(150, 50));
    QCOMPARE(logo.format(), QImage::Format_RGB32);
    QVERIFY(error.isEmpty());

    // Same pixels as Qt's own reader gives (both use libjpeg): proves the BGRX
    // bytes land in the right channels.
    QImage reference = QImage::fromData(pictures::logoJpeg(), "JPG");
    if (reference.isNull())
        QSKIP("Qt's JPEG plugin is not installed");
    reference = reference.convertToFormat(QImage::Format_RGB32);
    int worst = 0;
    for (int y = 0; y < 50; ++y)
        for (int x = 0; x < 150; ++x) {
            const QRgb a = logo.pixel(x, y), r = reference.pixel(x, y);
            worst = std::max({worst, std::abs(qRed(a) - qRed(r)), std::abs(qGreen(a) - qGreen(r)),
                              std::abs(qBlue(a) - qBlue(r))});
        }
    QVERIFY2(worst <= 2, qPrintable(QString::number(worst)));
    // The logo is mostly sky: blue outweighs red.
    const QRgb sky = logo.pixel(140, 25);
    QVERIFY2(qBlue(sky) > qRed(sky) + 60, qPrintable(QString::number(sky, 16)));
}

void PicturesTest::decodeOutcomes_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QSize>("expected");  // invalid: an error is expected

    const QByteArray logo = pictures::logoJpeg();
    QTest::newRow("empty") << QByteArray() << QSize();
    QTest::newRow("a bitmap") << resource("program.bmp") << QSize();
    QTest::newRow("text") << QByteArray("Bunzora readme\r\n") << QSize();
    QTest::newRow("frame claims 65000 x 65000") << withFrameSize(logo, 65000, 65000) << QSize();
    QTest::newRow("frame claims width 0") << withFrameSize(logo, 0, 50) << QSize();
    QTest::newRow("progressive") << readFile(QStringLiteral(ABOUT_TEST_DATA "/progressive.jpg"))
                                 << QSize(150, 50);
}

// Every bad input gives a null image and a message; none crashes, hangs or
// allocates what a lying header asks for.
void PicturesTest::decodeOutcomes()
{
    QFETCH(QByteArray, data);
    QFETCH(QSize, expected);
    QString error;
    const QImage image = jpeg::decode(data, &error);
    if (expected.isValid()) {
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QCOMPARE(image.size(), expected);
    } else {
        QVERIFY(image.isNull());
        QVERIFY(!error.isEmpty());
    }
}

// A logo cut anywhere, even just before its EOI marker, is refused: libjpeg
// would otherwise pad it with grey and report success.
void PicturesTest::everyTruncationIsRefused()
{
    const QByteArray logo = pictures::logoJpeg();
    for (int n = 0; n < logo.size(); ++n) {
        QString error;
        const QImage image = jpeg::decode(logo.left(n), &error);
        QVERIFY2(image.isNull() && !error.isEmpty(), qPrintable(QStringLiteral("kept %1 bytes").arg(n)));
    }
}

// Each byte of the logo in turn is damaged; every result is either the whole
// image or an error.
void PicturesTest::damagedBytesGiveAnImageOrAnError()
{
    const QByteArray logo = pictures::logoJpeg();
    int refused = 0;
    for (int at = 0; at < logo.size(); ++at) {
        QByteArray damaged = logo;
        damaged[at] = char(damaged[at] ^ 0x5A);
        QString error;
        const QImage image = jpeg::decode(damaged, &error);
        if (image.isNull()) {
            QVERIFY2(!error.isEmpty(), qPrintable(QStringLiteral("byte %1").arg(at)));
            ++refused;
        } else {
            QVERIFY2(error.isEmpty(), qPrintable(QStringLiteral("byte %1").arg(at)));
            QVERIFY(!image.size().isEmpty());
        }
    }
    QVERIFY(refused > 0);
}

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    PicturesTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "pictures_test.moc"
