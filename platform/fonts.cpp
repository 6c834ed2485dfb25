#include "fonts.h"

#include <QStringList>

namespace platform {

QString msGothic() { return QStringLiteral("ＭＳ ゴシック"); }
QString msPGothic() { return QStringLiteral("ＭＳ Ｐゴシック"); }

void installFontSubstitutes()
{
    QFont::insertSubstitutions(msGothic(), QStringList{QStringLiteral("MS Gothic"), QStringLiteral("IPAGothic")});
    QFont::insertSubstitutions(msPGothic(), QStringList{QStringLiteral("MS PGothic"), QStringLiteral("IPAPGothic")});
    QFont::insertSubstitutions(QStringLiteral("Arial Black"),
                               {QStringLiteral("Arial"), QStringLiteral("Liberation Sans"),
                                QStringLiteral("DejaVu Sans")});
}

QFont pixelFont(const QString& family, int pixelHeight, bool bold)
{
    installFontSubstitutes();
    QFont font(family);
    font.setPixelSize(pixelHeight);
    font.setBold(bold);
    font.setStyleStrategy(QFont::PreferMatch);
    return font;
}

}  // namespace platform
