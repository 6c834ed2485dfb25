#include "widgets/textfit.h"

#include "bridge/sjisqt.h"
#include "platform/system.h"
#include "widgets/access.h"

#include <QAction>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QDropEvent>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPointer>
#include <QValidator>

#include <array>
#include <cstdint>
#include <limits>

namespace widgets {
namespace {

qsizetype byteLength(QStringView text)
{
    return static_cast<qsizetype>(bridge::sjisqt::encode(text).size());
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
            for (const char b : bridge::sjisqt::encode(QStringView(&c, 1))) {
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

    // What comes in by a typed key, a paste (by its keys, the context menu,
    // a middle click or a drop) or the input method is fitted before the
    // field sees it, so that the field inserts, and tells a screen reader of,
    // only what it keeps. What the byte limit cuts beeps, as the system's
    // edit control does at its limit, and is told in words, which a muted
    // bell or a screen reader's key echo would not carry: the limit once
    // each time the field is entered, and every cut paste with what it kept.
    // A key none of whose text is kept never reaches the field.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == field_ && event->type() == QEvent::FocusIn)
            limitTold_ = false;
        if (watched != field_ || bypass_ || field_->isReadOnly())
            return false;
        switch (event->type()) {
        case QEvent::InputMethod: {
            auto* input = static_cast<QInputMethodEvent*>(event);
            if (input->commitString().isEmpty())
                return false;
            const Fitted kept = fitAtCursor(input->commitString());
            if (kept.cut)
                refuse(kept.text);
            if (kept.text != input->commitString())
                input->setCommitString(kept.text, input->replacementStart(), input->replacementLength());
            return false;
        }
        case QEvent::KeyPress: {
            auto* key = static_cast<QKeyEvent*>(event);
            if (key->matches(QKeySequence::Paste))
                return putFitted(QGuiApplication::clipboard()->text());
            const QString typed = key->text();
            if (typed.isEmpty() || typed.front().unicode() < 0x20 || typed.front().unicode() == 0x7f)
                return false;
            const Fitted kept = fitAtCursor(typed);
            if (kept.text == typed)
                return false;
            if (kept.cut || kept.text.isEmpty())
                platform::beep();
            if (kept.cut)
                tellLimit();
            if (!kept.text.isEmpty())
                field_->insert(kept.text);
            return true;
        }
        case QEvent::ContextMenu: {
            // The field's own menu, with its paste command fitted as the
            // paste keys are.
            QMenu* menu = field_->createStandardContextMenu();
            menu->setAttribute(Qt::WA_DeleteOnClose);
            const QString paste = QCoreApplication::translate("QLineEdit", "&Paste");
            for (QAction* action : menu->actions()) {
                if (action->text().section(u'\t', 0, 0) == paste) {
                    action->disconnect(field_);
                    connect(action, &QAction::triggered, this,
                            [this] { putFitted(QGuiApplication::clipboard()->text()); });
                }
            }
            menu->popup(static_cast<QContextMenuEvent*>(event)->globalPos());
            return true;
        }
        case QEvent::MouseButtonRelease: {
            // A middle click pastes the selection where systems have one; the
            // press has put the cursor there.
            auto* mouse = static_cast<QMouseEvent*>(event);
            if (mouse->button() != Qt::MiddleButton || !QGuiApplication::clipboard()->supportsSelection() ||
                !field_->rect().contains(mouse->position().toPoint()))
                return false;
            field_->deselect();
            return putFitted(QGuiApplication::clipboard()->text(QClipboard::Selection));
        }
        case QEvent::Drop: {
            auto* drop = static_cast<QDropEvent*>(event);
            const QString text = drop->mimeData()->text();
            if (text.isEmpty() || drop->source() == field_)
                return false;  // a move within the field adds nothing
            const int oldCursor = field_->cursorPosition();
            field_->deselect();
            field_->setCursorPosition(field_->cursorPositionAt(drop->position().toPoint()));
            if (fitAtCursor(text).text == text) {
                field_->setCursorPosition(oldCursor);
                return false;
            }
            // Copied, not moved: the source keeps what did not fit.
            drop->setDropAction(Qt::CopyAction);
            drop->accept();
            return putFitted(text);
        }
        default:
            return false;
        }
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
        const QString head = input.left(prefix);
        const QString tail = input.right(suffix);
        const Fitted kept = fit(head, input.mid(prefix, input.size() - prefix - suffix), tail);
        if (kept.invalid)
            return Invalid;
        if (kept.changed) {
            input = head + kept.text + tail;
            pos = static_cast<int>(head.size() + kept.text.size());
        }
        return Acceptable;
    }

private:
    // What of an insertion the field keeps: changed when that is not the
    // insertion itself, cut when the byte limit took some of it, invalid
    // when the text around it is already over the limit.
    struct Fitted {
        QString text;
        bool changed = false;
        bool cut = false;
        bool invalid = false;
    };

    Fitted fit(QStringView head, QString inserted, QStringView tail) const
    {
        Fitted kept;
        // A line break ends the inserted text: a field holds one line. So
        // does a NUL, as on the clipboard of the system the format comes from.
        for (qsizetype i = 0; i < inserted.size(); ++i) {
            if (isWrittenAsLineBreak(inserted[i]) || isWrittenAsNul(inserted[i])) {
                inserted.truncate(i);
                kept.changed = true;
                break;
            }
        }
        // A byte that is no character comes only from a file; typed or
        // pasted, its escape stands for nothing the author can see.
        for (QChar& c : inserted) {
            if (isByteEscape(c)) {
                c = u'?';
                kept.changed = true;
            }
        }
        if (!bridge::sjisqt::fitsUnchanged(inserted)) {
            inserted = bridge::sjisqt::fit(inserted);
            kept.changed = true;
        }
        const qsizetype limit = std::max<qsizetype>(maxBytes_, byteLength(previous_));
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
            kept.invalid = bytes > limit;
            inserted.truncate(keep);
            kept.changed = kept.cut = true;
        }
        kept.text = std::move(inserted);
        return kept;
    }

    // Puts what the field keeps of a pasted text in place of its selection,
    // beeping when the byte limit cut it; false, with nothing done, when the
    // field keeps the text whole and can take it itself.
    bool putFitted(const QString& text)
    {
        const Fitted kept = fitAtCursor(text);
        if (kept.text == text)
            return false;
        if (kept.cut)
            refuse(kept.text);
        // Nothing kept leaves the field as it was, its selection too.
        if (!kept.text.isEmpty())
            field_->insert(kept.text);
        return true;
    }

    // Tells a screen reader the field's limit, the first time it is reached
    // since the field was entered.
    void tellLimit()
    {
        if (limitTold_)
            return;
        limitTold_ = true;
        announce(field_->window(), QStringLiteral("%1バイトまでです。").arg(maxBytes_));
    }

    // A pasted or committed text that the limit cut: the beep, and what the
    // field kept of it in words.
    void refuse(const QString& kept)
    {
        platform::beep();
        limitTold_ = true;
        announce(field_->window(),
                 kept.isEmpty()
                     ? QStringLiteral("入りません。%1バイトまでです。").arg(maxBytes_)
                     : QStringLiteral("「%1」まで入れました。%2バイトまでです。").arg(kept).arg(maxBytes_));
    }

    // What the field keeps of text put in place of its selection, or at its
    // cursor.
    Fitted fitAtCursor(const QString& text) const
    {
        const QString current = field_->text();
        const int start = field_->hasSelectedText() ? field_->selectionStart() : field_->cursorPosition();
        const int length = field_->hasSelectedText() ? int(field_->selectedText().size()) : 0;
        return fit(QStringView(current).left(start), text, QStringView(current).mid(start + length));
    }

    QPointer<QLineEdit> field_;
    int maxBytes_;
    QString previous_;
    bool bypass_ = false;
    bool limitTold_ = false;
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

}  // namespace widgets
