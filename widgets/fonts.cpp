#include "widgets/fonts.h"

#include <QFontDatabase>
#include <QFontMetrics>
#include <QPushButton>
#include <QStringList>
#include <QStyle>
#include <QStyleOptionButton>

namespace widgets {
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
        QFont::insertSubstitutions(
            QStringLiteral("Arial Black"),
            {QStringLiteral("Arial"), QStringLiteral("Liberation Sans"), QStringLiteral("DejaVu Sans")});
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

namespace {
// The room the button's style leaves for the caption beside the glyph.
int captionRoom(QPushButton* button)
{
    QStyleOptionButton option;
    option.initFrom(button);
    option.text = button->text();
    const QRect face = button->style()->subElementRect(QStyle::SE_PushButtonContents, &option, button);
    const int glyph = button->icon().isNull() ? 0 : button->iconSize().width() + 4;
    return face.width() - glyph;
}
}  // namespace

void fitCaption(QPushButton* button)
{
    if (QFontMetrics(button->font()).horizontalAdvance(button->text()) <= captionRoom(button))
        return;
    button->setStyleSheet(QStringLiteral("QPushButton { padding: 0px; }"));
    button->ensurePolished();
    QFont font = button->font();
    // One pixel of the bevel on each side stays clear.
    const int room = std::min(captionRoom(button), button->width() - 2);
    while (QFontMetrics(font).horizontalAdvance(button->text()) > room && font.pixelSize() > 6)
        font.setPixelSize(font.pixelSize() - 1);
    button->setFont(font);
}

}  // namespace widgets
