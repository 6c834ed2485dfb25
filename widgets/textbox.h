// The multi-line text box of the windows: a QPlainTextEdit whose text is read
// and written as Shift-JIS bytes with CR LF line breaks, and which turns every
// character that enters it (typed, committed by the input method, pasted or
// dropped) into what the codec will write for it. No NUL enters it: a text
// coming in ends at its first NUL, whatever way it comes.
#pragma once

#include <QPlainTextEdit>
#include <string>
#include <string_view>

class TextBox : public QPlainTextEdit {
    Q_OBJECT

public:
    explicit TextBox(QWidget* parent = nullptr);

    // The whole text as bytes, line breaks as CR LF.
    std::string textBytes() const;
    // The same in two steps: the text as the box holds it, cheap to take (a
    // copy of the document's characters), and its bytes, which take the
    // encoding's time and may be made on another thread.
    QString rawText() const;
    static std::string bytesOf(QStringView rawText);
    // Replaces the whole text (undo history included) with the given bytes, up
    // to a first NUL.
    void setTextBytes(std::string_view bytes);
    // The same as one edit the undo takes back: the text replaced comes back
    // with Ctrl+Z.
    void replaceAllBytes(std::string_view bytes);
    // Appends bytes at the very end as an insertion the undo cannot take back,
    // and leaves the caret just after them.
    void appendPermanent(std::string_view bytes);
    // Replaces the selection (or inserts at the caret) as an insertion the undo
    // cannot take back; the caret ends after the inserted text.
    void replaceSelectionPermanent(const QString& text);

protected:
    // Paints a focus frame inside the box's own frame while it holds the focus.
    void paintEvent(QPaintEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    void insertFromMimeData(const QMimeData* source) override;
};
