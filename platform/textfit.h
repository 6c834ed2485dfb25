// What the author sees is what will be written: a one-line field turns every
// character that enters it into what the codec will write for it, stops typing
// at a number of Shift-JIS bytes and ends a pasted text at its first line
// break. (The multi-line boxes are TMemo.)
#pragma once

#include <QString>

class QLineEdit;

namespace platform {

// Installs the Shift-JIS rules on a one-line field: typing and pasting stop at
// maxBytes bytes, except that a change that does not make an already longer
// text longer is allowed, so a long value set by the program can be shortened.
void makeShiftJisField(QLineEdit* field, int maxBytes);
// Sets a field's text from the program: shown whole, whatever its length.
void setFieldText(QLineEdit* field, const QString& text);

}  // namespace platform
