// Draws the desktop icons from the design of the 32 x 32 program icon (a
// sheet of paper on a disc of sky): PNGs at the sizes of the hicolor theme
// and one scalable SVG. Both come from the same shapes below, given in the
// program icon's 32 x 32 units, so they cannot drift apart. Run once by
// makeicons.sh; its output is committed. Unlike the program icon, the
// desktop icons have no white square behind the disc: the desktop's own
// background shows around it.
//
//   makeicons OUTPUT_FOLDER    writes bunzora-SIZE.png and bunzora.svg

#include <QColor>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

// The shapes, in the program icon's units.
constexpr double kDiscCentre = 16, kDiscRadius = 15;
const QColor kSkyInner(150, 205, 245), kSkyOuter(40, 100, 190);
constexpr double kSheetLeft = 8.5, kSheetTop = 4.5, kSheetWidth = 16, kSheetHeight = 22, kFold = 5;
const QColor kOutline(40, 50, 80), kCorner(200, 210, 225), kLines(30, 70, 160);

struct Line {
    double x1, x2, y;
};

// The ruled lines of the sheet: every 4 units below the fold, every third
// one shorter, as in the program icon.
std::vector<Line> sheetLines()
{
    std::vector<Line> lines;
    const double right = kSheetLeft + kSheetWidth, bottom = kSheetTop + kSheetHeight;
    for (double y = kSheetTop + kFold + 3; y < bottom - 3; y += 4)
        lines.push_back({kSheetLeft + 3.5, (int(y) % 3 == 0) ? right - 7 : right - 3.5, y});
    return lines;
}

QPainterPath sheetPath()
{
    const double right = kSheetLeft + kSheetWidth, bottom = kSheetTop + kSheetHeight;
    QPainterPath p;
    p.moveTo(kSheetLeft, kSheetTop);
    p.lineTo(right - kFold, kSheetTop);
    p.lineTo(right, kSheetTop + kFold);
    p.lineTo(right, bottom);
    p.lineTo(kSheetLeft, bottom);
    p.closeSubpath();
    return p;
}

QPainterPath cornerPath()
{
    const double right = kSheetLeft + kSheetWidth;
    QPainterPath p;
    p.moveTo(right - kFold, kSheetTop);
    p.lineTo(right - kFold, kSheetTop + kFold);
    p.lineTo(right, kSheetTop + kFold);
    p.closeSubpath();
    return p;
}

QImage drawIcon(int size)
{
    QImage img(size, size, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(size / 32.0, size / 32.0);
    QRadialGradient disc(QPointF(kDiscCentre, kDiscCentre), kDiscRadius);
    disc.setColorAt(0, kSkyInner);
    disc.setColorAt(1, kSkyOuter);
    p.setPen(Qt::NoPen);
    p.setBrush(disc);
    p.drawEllipse(QPointF(kDiscCentre, kDiscCentre), kDiscRadius, kDiscRadius);
    p.setPen(QPen(kOutline, 1));
    p.setBrush(Qt::white);
    p.drawPath(sheetPath());
    p.setBrush(kCorner);
    p.drawPath(cornerPath());
    p.setPen(QPen(kLines, 1));
    for (const Line& l : sheetLines())
        p.drawLine(QPointF(l.x1, l.y), QPointF(l.x2, l.y));
    p.end();
    return img;
}

QString svgPath(const QPainterPath& path)
{
    QString d;
    for (int i = 0; i < path.elementCount(); ++i) {
        const QPainterPath::Element e = path.elementAt(i);
        d += QStringLiteral("%1%2 %3 ").arg(e.isMoveTo() ? 'M' : 'L').arg(e.x).arg(e.y);
    }
    return d + QLatin1Char('Z');
}

QString drawSvg()
{
    QString lines;
    for (const Line& l : sheetLines())
        lines += QStringLiteral("    <line x1=\"%1\" y1=\"%3\" x2=\"%2\" y2=\"%3\"/>\n")
                     .arg(l.x1)
                     .arg(l.x2)
                     .arg(l.y);
    return QStringLiteral(
               "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
               "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"32\" height=\"32\" viewBox=\"0 0 32 32\">\n"
               "  <defs>\n"
               "    <radialGradient id=\"sky\" cx=\"%1\" cy=\"%1\" r=\"%2\" "
               "gradientUnits=\"userSpaceOnUse\">\n"
               "      <stop offset=\"0\" stop-color=\"%3\"/>\n"
               "      <stop offset=\"1\" stop-color=\"%4\"/>\n"
               "    </radialGradient>\n"
               "  </defs>\n"
               "  <circle cx=\"%1\" cy=\"%1\" r=\"%2\" fill=\"url(#sky)\"/>\n"
               "  <path d=\"%5\" fill=\"#ffffff\" stroke=\"%6\" stroke-width=\"1\"/>\n"
               "  <path d=\"%7\" fill=\"%8\" stroke=\"%6\" stroke-width=\"1\"/>\n"
               "  <g stroke=\"%9\" stroke-width=\"1\">\n"
               "%10"
               "  </g>\n"
               "</svg>\n")
        .arg(kDiscCentre)
        .arg(kDiscRadius)
        .arg(kSkyInner.name(), kSkyOuter.name(), svgPath(sheetPath()), kOutline.name(), svgPath(cornerPath()),
             kCorner.name(), kLines.name(), lines);
}

void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size()) {
        std::fprintf(stderr, "makeicons: cannot write %s\n", qPrintable(path));
        std::exit(1);
    }
}

}  // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: makeicons OUTPUT_FOLDER\n");
        return 2;
    }
    const QDir out(QString::fromLocal8Bit(argv[1]));
    for (int size : {16, 32, 48, 64, 128, 256}) {
        const QString name = out.filePath(QStringLiteral("bunzora-%1.png").arg(size));
        if (!drawIcon(size).save(name, "PNG")) {
            std::fprintf(stderr, "makeicons: cannot write %s\n", qPrintable(name));
            return 1;
        }
    }
    writeFile(out.filePath(QStringLiteral("bunzora.svg")), drawSvg().toUtf8());
    return 0;
}
