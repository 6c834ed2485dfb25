#include "textfit.h"

#include "sjisqt.h"
#include "system.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QValidator>

#include <array>
#include <cstdint>
#include <limits>

namespace platform {
namespace {

qsizetype byteLength(QStringView text)
{
    return static_cast<qsizetype>(sjisqt::encode(text).size());
}

// For each UTF-16 unit, whether the codec writes it as CR or LF (bit 0) or as
// NUL (bit 1); asked of the codec once, so the answer follows its tables.
const std::array<std::uint8_t, 0x10000>& writtenAs()
{
    static const std::array<std::uint8_t, 0x10000> table = [] {
        std::array<std::uint8_t, 0x10000> t{};
        for (char32_t u = 0; u < 0x10000; ++u) {
            const QChar c(static_cast<char16_t>(u));
            if (c.isSurrogate())
                continue;
            for (const char b : sjisqt::encode(QStringView(&c, 1))) {
                if (b == '\r' || b == '\n')
                    t[u] |= 1;
                if (b == '\0')
                    t[u] |= 2;
            }
        }
        t[QChar::LineSeparator] |= 1;
        t[QChar::ParagraphSeparator] |= 1;
        return t;
    }();
    return table;
}

// A character that stands for a byte of a file that is no character.
bool isByteEscape(QChar c)
{
    return sjis::isEscape(c.unicode());
}

// Validates every change of a field against the text it had before. Qt runs a
// validator on the new text only, so the field's last accepted text is kept
// here to find what the change inserted.
class ShiftJisValidator : public QValidator {
public:
    ShiftJisValidator(QLineEdit* field, int maxBytes) : QValidator(field), field_(field), maxBytes_(maxBytes)
    {
        previous_ = field->text();
        QObject::connect(field, &QLineEdit::textChanged, this, [this](const QString& t) { previous_ = t; });
        field->installEventFilter(this);
    }

    // A typed key none of whose text fits beeps, as the system's edit
    // control does at its limit, and never reaches the field: let through,
    // the field would insert the character, tell a screen reader so, and
    // only then take it back.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched != field_ || event->type() != QEvent::KeyPress || bypass_)
            return false;
        const QString typed = static_cast<QKeyEvent*>(event)->text();
        if (typed.isEmpty() || typed.front().unicode() < 0x20 || typed.front().unicode() == 0x7f)
            return false;
        if (field_->isReadOnly())
            return false;
        QString input = field_->text();
        const int start = field_->hasSelectedText() ? field_->selectionStart() : field_->cursorPosition();
        const int length = field_->hasSelectedText() ? int(field_->selectedText().size()) : 0;
        input.replace(start, length, typed);
        const QString without = field_->text().remove(start, length);
        int pos = start + int(typed.size());
        if (validate(input, pos) == Acceptable && input != without)
            return false;
        beep();
        event->accept();
        return true;
    }

    void bypassNext(bool on) { bypass_ = on; }

    State validate(QString& input, int& pos) const override
    {
        if (bypass_)
            return Acceptable;
        const QString& old = previous_;
        // The inserted piece lies between the common prefix and suffix.
        qsizetype prefix = 0;
        const qsizetype maxPrefix = std::min(old.size(), input.size());
        while (prefix < maxPrefix && old[prefix] == input[prefix])
            ++prefix;
        qsizetype suffix = 0;
        while (suffix < maxPrefix - prefix &&
               old[old.size() - 1 - suffix] == input[input.size() - 1 - suffix])
            ++suffix;
        QString inserted = input.mid(prefix, input.size() - prefix - suffix);
        const QString head = input.left(prefix);
        const QString tail = input.right(suffix);

        bool changed = false;
        // A line break ends the inserted text: a field holds one line. So
        // does a NUL, as on the clipboard of the system the format comes from.
        for (qsizetype i = 0; i < inserted.size(); ++i) {
            if (isWrittenAsLineBreak(inserted[i]) || isWrittenAsNul(inserted[i])) {
                inserted.truncate(i);
                changed = true;
                break;
            }
        }
        // A byte that is no character comes only from a file; typed or
        // pasted, its escape stands for nothing the author can see.
        for (QChar& c : inserted) {
            if (isByteEscape(c)) {
                c = u'?';
                changed = true;
            }
        }
        if (!sjisqt::fitsUnchanged(inserted)) {
            inserted = sjisqt::fit(inserted);
            changed = true;
        }
        const qsizetype limit = std::max<qsizetype>(maxBytes_, byteLength(old));
        const qsizetype fixed = byteLength(head) + byteLength(tail);
        if (fixed + byteLength(inserted) > limit) {
            // Keep as much of the insertion as fits, whole characters only.
            qsizetype keep = 0;
            qsizetype bytes = fixed;
            while (keep < inserted.size()) {
                const qsizetype step = inserted[keep].isHighSurrogate() && keep + 1 < inserted.size() ? 2 : 1;
                const qsizetype b = byteLength(QStringView(inserted).mid(keep, step));
                if (bytes + b > limit)
                    break;
                bytes += b;
                keep += step;
            }
            if (bytes > limit)
                return Invalid;
            inserted.truncate(keep);
            changed = true;
        }
        if (changed) {
            input = head + inserted + tail;
            pos = static_cast<int>(head.size() + inserted.size());
        }
        return Acceptable;
    }

private:
    QPointer<QLineEdit> field_;
    int maxBytes_;
    QString previous_;
    bool bypass_ = false;
};

}  // namespace

bool isWrittenAsLineBreak(QChar c)
{
    return writtenAs()[c.unicode()] & 1;
}

bool isWrittenAsNul(QChar c)
{
    return writtenAs()[c.unicode()] & 2;
}

QString beforeNul(QStringView text)
{
    for (qsizetype i = 0; i < text.size(); ++i)
        if (isWrittenAsNul(text[i]))
            return text.left(i).toString();
    return text.toString();
}

void makeShiftJisField(QLineEdit* field, int maxBytes)
{
    // The line edit's own limit (32767 UTF-16 units by default) would cut a
    // value set by the program; the validator limits typing instead.
    field->setMaxLength(std::numeric_limits<int>::max());
    field->setValidator(new ShiftJisValidator(field, maxBytes));
}

void setFieldText(QLineEdit* field, const QString& text)
{
    auto* mv = const_cast<ShiftJisValidator*>(dynamic_cast<const ShiftJisValidator*>(field->validator()));
    if (mv)
        mv->bypassNext(true);
    field->setText(beforeNul(text));
    if (mv)
        mv->bypassNext(false);
}

}  // namespace platform
