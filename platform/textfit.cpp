#include "textfit.h"

#include "sjis.h"

#include <QLineEdit>
#include <QPointer>
#include <QValidator>

namespace platform {
namespace {

qsizetype byteLength(QStringView text) { return static_cast<qsizetype>(sjis::encode(text).size()); }

// Validates every change of a field against the text it had before. Qt runs a
// validator on the new text only, so the field's last accepted text is kept
// here to find what the change inserted.
class ShiftJisValidator : public QValidator {
public:
    ShiftJisValidator(QLineEdit* field, int maxBytes) : QValidator(field), field_(field), maxBytes_(maxBytes)
    {
        previous_ = field->text();
        QObject::connect(field, &QLineEdit::textChanged, this, [this](const QString& t) { previous_ = t; });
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
        while (suffix < maxPrefix - prefix && old[old.size() - 1 - suffix] == input[input.size() - 1 - suffix])
            ++suffix;
        QString inserted = input.mid(prefix, input.size() - prefix - suffix);
        const QString head = input.left(prefix);
        const QString tail = input.right(suffix);

        bool changed = false;
        // A line break ends the inserted text: a field holds one line.
        for (qsizetype i = 0; i < inserted.size(); ++i) {
            const QChar c = inserted[i];
            if (c == u'\r' || c == u'\n' || c == QChar::ParagraphSeparator || c == QChar::LineSeparator) {
                inserted.truncate(i);
                changed = true;
                break;
            }
        }
        if (!sjis::fitsUnchanged(inserted)) {
            inserted = sjis::fit(inserted);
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

void makeShiftJisField(QLineEdit* field, int maxBytes)
{
    field->setValidator(new ShiftJisValidator(field, maxBytes));
}

void setFieldText(QLineEdit* field, const QString& text)
{
    auto* mv = const_cast<ShiftJisValidator*>(dynamic_cast<const ShiftJisValidator*>(field->validator()));
    if (mv)
        mv->bypassNext(true);
    field->setText(text);
    if (mv)
        mv->bypassNext(false);
}

}  // namespace platform
