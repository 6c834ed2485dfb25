// What the author sees is what will be written: a one-line field turns every
// character that enters it into what the codec will write for it, stops typing
// at a number of Shift-JIS bytes and ends a pasted text at its first line
// break. (The multi-line boxes are TextBox.)
#pragma once

#include <QChar>
#include <QString>
#include <QStringView>

class QLineEdit;

namespace widgets {

// Installs the Shift-JIS rules on a one-line field: typing and pasting stop at
// maxBytes bytes, except that a change that does not make an already longer
// text longer is allowed, so a long value set by the program can be shortened.
// Whatever way a text comes in (typing, pasting, dropping, the input method),
// it ends at its first line break or NUL (as the codec writes them), and the
// escapes that stand for bytes which are no character become "?": those come
// only from a file. A value set by the program is shown whole, at any length.
void makeShiftJisField(QLineEdit* field, int maxBytes);
// Sets a field's text from the program: shown whole, whatever its length, up
// to a first NUL.
void setFieldText(QLineEdit* field, const QString& text);

// True when the codec writes c as a CR or an LF byte (a line break in a text
// box too: U+2028 and U+2029).
bool isWrittenAsLineBreak(QChar c);
// True when the codec writes c as a NUL byte.
bool isWrittenAsNul(QChar c);
// text up to its first character that the codec writes as a NUL byte.
QString beforeNul(QStringView text);

}  // namespace widgets
