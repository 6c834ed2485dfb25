#include "widgets/textbox.h"

#include "bridge/sjisqt.h"
#include "widgets/colours.h"
#include "widgets/textfit.h"

#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QPainter>
#include <QTextCursor>
#include <QTextDocument>

namespace {
// What a text that enters the box becomes: it ends at a NUL (as on the
// clipboard of the system the format comes from; a readme with a NUL byte
// would not open again), and every character is what the codec will write.
bool admittedUnchanged(QStringView text)
{
    return bridge::sjisqt::fitsUnchanged(text) && widgets::beforeNul(text).size() == text.size();
}
QString admitted(QStringView text)
{
    return bridge::sjisqt::fit(widgets::beforeNul(text));
}
}  // namespace

TextBox::TextBox(QWidget* parent) : QPlainTextEdit(parent)
{
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setTabChangesFocus(true);
}

std::string TextBox::textBytes() const
{
    return bytesOf(rawText());
}

QString TextBox::rawText() const
{
    // toRawText keeps U+00A0 and the paragraph separators that toPlainText
    // would rewrite.
    return document()->toRawText();
}

std::string TextBox::bytesOf(QStringView rawText)
{
    // encodeText turns U+2029 into CR LF.
    return bridge::sjisqt::encodeText(rawText);
}

void TextBox::setTextBytes(std::string_view bytes)
{
    setPlainText(bridge::sjisqt::decodeText(bytes.substr(0, bytes.find('\0'))));
}

void TextBox::replaceAllBytes(std::string_view bytes)
{
    QTextCursor cursor(document());
    cursor.beginEditBlock();
    cursor.select(QTextCursor::Document);
    cursor.insertText(bridge::sjisqt::decodeText(bytes.substr(0, bytes.find('\0'))));
    cursor.endEditBlock();
    cursor.movePosition(QTextCursor::Start);
    setTextCursor(cursor);
}

void TextBox::appendPermanent(std::string_view bytes)
{
    moveCursor(QTextCursor::End);
    replaceSelectionPermanent(bridge::sjisqt::decodeText(bytes));
}

void TextBox::replaceSelectionPermanent(const QString& text)
{
    // With undo off while it is made, the insertion is not on the undo stack.
    QTextDocument* doc = document();
    QTextCursor cursor = textCursor();
    doc->setUndoRedoEnabled(false);
    cursor.insertText(widgets::beforeNul(text));
    doc->setUndoRedoEnabled(true);
    setTextCursor(cursor);
}

void TextBox::paintEvent(QPaintEvent* event)
{
    QPlainTextEdit::paintEvent(event);
    if (!hasFocus())
        return;
    // Two pixels along the inside of the frame, in the text's margin: the
    // caret alone is hard to find. The highlight colour where it stands out
    // from the box's background, the text's colour where it would not.
    QPainter painter(viewport());
    painter.setPen(QPen(widgets::focusColour(palette(), QPalette::Base), 2));
    painter.drawRect(QRectF(viewport()->rect()).adjusted(1, 1, -1, -1));
}

void TextBox::focusInEvent(QFocusEvent* event)
{
    QPlainTextEdit::focusInEvent(event);
    viewport()->update();
}

void TextBox::focusOutEvent(QFocusEvent* event)
{
    QPlainTextEdit::focusOutEvent(event);
    viewport()->update();
}

void TextBox::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        // Esc does nothing in a text box; it must not reach the window either.
        event->accept();
        return;
    }
    const QString text = event->text();
    if (!text.isEmpty() && !admittedUnchanged(text)) {
        QKeyEvent fitted(event->type(), event->key(), event->modifiers(), admitted(text),
                         event->isAutoRepeat(), static_cast<ushort>(event->count()));
        QPlainTextEdit::keyPressEvent(&fitted);
        event->setAccepted(fitted.isAccepted());
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}

void TextBox::inputMethodEvent(QInputMethodEvent* event)
{
    if (!event->commitString().isEmpty() && !admittedUnchanged(event->commitString())) {
        QInputMethodEvent fitted(event->preeditString(), event->attributes());
        fitted.setCommitString(admitted(event->commitString()), event->replacementStart(),
                               event->replacementLength());
        QPlainTextEdit::inputMethodEvent(&fitted);
        return;
    }
    QPlainTextEdit::inputMethodEvent(event);
}

void TextBox::insertFromMimeData(const QMimeData* source)
{
    if (source && source->hasText()) {
        // Plain text only: the box holds no formatting.
        textCursor().insertText(admitted(source->text()));
        ensureCursorVisible();
        return;
    }
    QPlainTextEdit::insertFromMimeData(source);
}
