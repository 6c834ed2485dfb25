#include "fonts.h"

#include <QFontDatabase>
#include <QStringList>

namespace platform {
namespace {

const QStringList& gothicSubstitutes()
{
    static const QStringList list{QStringLiteral("MS Gothic"), QStringLiteral("IPAGothic")};
    return list;
}
const QStringList& pGothicSubstitutes()
{
    static const QStringList list{QStringLiteral("MS PGothic"), QStringLiteral("IPAPGothic")};
    return list;
}

// The family itself where it is installed, else its first installed
// substitute. Asking for an installed family directly spares the toolkit a
// search through its fallbacks for every control at start-up.
// The installed families are looked up in the database's own list: asking
// hasFamily() for a missing name makes fontconfig resolve it as an alias,
// which costs more than the whole window.
QString installed(const QString& family, const QStringList& substitutes)
{
    const QStringList families = QFontDatabase::families();
    if (families.contains(family))
        return family;
    for (const QString& s : substitutes)
        if (families.contains(s))
            return s;
    return family;
}

}  // namespace

QString msGothic()
{
    static const QString family = installed(QStringLiteral("ＭＳ ゴシック"), gothicSubstitutes());
    return family;
}

QString msPGothic()
{
    static const QString family = installed(QStringLiteral("ＭＳ Ｐゴシック"), pGothicSubstitutes());
    return family;
}

void installFontSubstitutes()
{
    static const bool done = [] {
        QFont::insertSubstitutions(QStringLiteral("ＭＳ ゴシック"), gothicSubstitutes());
        QFont::insertSubstitutions(QStringLiteral("ＭＳ Ｐゴシック"), pGothicSubstitutes());
        QFont::insertSubstitutions(QStringLiteral("Arial Black"),
                                   {QStringLiteral("Arial"), QStringLiteral("Liberation Sans"),
                                    QStringLiteral("DejaVu Sans")});
        return true;
    }();
    (void)done;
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
