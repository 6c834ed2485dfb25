#include "TMemo.h"

#include "sjis.h"

#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QTextCursor>
#include <QTextDocument>

TMemo::TMemo(QWidget* parent) : QPlainTextEdit(parent)
{
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setTabChangesFocus(true);
}

std::string TMemo::textBytes() const
{
    // toRawText keeps U+00A0 and the paragraph separators that toPlainText
    // would rewrite; encodeText turns U+2029 into CR LF.
    return sjis::encodeText(document()->toRawText());
}

void TMemo::setTextBytes(std::string_view bytes)
{
    setPlainText(sjis::decodeText(bytes));
}

void TMemo::appendPermanent(std::string_view bytes)
{
    moveCursor(QTextCursor::End);
    replaceSelectionPermanent(sjis::decodeText(bytes));
}

void TMemo::replaceSelectionPermanent(const QString& text)
{
    // With undo off while it is made, the insertion is not on the undo stack.
    QTextDocument* doc = document();
    QTextCursor cursor = textCursor();
    doc->setUndoRedoEnabled(false);
    cursor.insertText(text);
    doc->setUndoRedoEnabled(true);
    setTextCursor(cursor);
}

void TMemo::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        // Esc does nothing in a text box; it must not reach the window either.
        event->accept();
        return;
    }
    const QString text = event->text();
    if (!text.isEmpty() && !sjis::fitsUnchanged(text)) {
        QKeyEvent fitted(event->type(), event->key(), event->modifiers(), sjis::fit(text), event->isAutoRepeat(),
                         static_cast<ushort>(event->count()));
        QPlainTextEdit::keyPressEvent(&fitted);
        event->setAccepted(fitted.isAccepted());
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}

void TMemo::inputMethodEvent(QInputMethodEvent* event)
{
    if (!event->commitString().isEmpty() && !sjis::fitsUnchanged(event->commitString())) {
        QInputMethodEvent fitted(event->preeditString(), event->attributes());
        fitted.setCommitString(sjis::fit(event->commitString()), event->replacementStart(),
                               event->replacementLength());
        QPlainTextEdit::inputMethodEvent(&fitted);
        return;
    }
    QPlainTextEdit::inputMethodEvent(event);
}

void TMemo::insertFromMimeData(const QMimeData* source)
{
    if (source && source->hasText()) {
        // Plain text only: the box holds no formatting.
        textCursor().insertText(sjis::fit(source->text()));
        ensureCursorVisible();
        return;
    }
    QPlainTextEdit::insertFromMimeData(source);
}
