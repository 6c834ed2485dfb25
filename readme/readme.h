// The readme text format: the field table, the fixed lines, Compose, Read and
// the signature step. Everything here works on Shift-JIS byte strings and
// needs no window platform (the field table only names each field's
// input-method mode, which the windows apply); the windows convert their text
// to bytes once and hand it over.
//
// Where to read what:
//   reference.cpp     Compose and Read written to be read, rule by rule over a
//                     list of lines: the statement of the format (start here)
//   format.cpp        the field table, the fixed lines and the signature step
//   fast_read.cpp     the Read the program runs: the same answers without a
//                     list of lines, with SSE2 scanning and huge-page advice
//   fast_compose.cpp  the Compose the program runs: one buffer of the exact
//                     size, with huge-page advice
// The model test (tests/readme) and the read and compose fuzz targets hold the
// fast versions to the reference.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace readme {

inline constexpr int kFieldCount = 9;
inline constexpr std::size_t kLabelBytes = 14;

// The input method's state as a control is entered: on where the author types
// Japanese, off where plain letters and digits. The windows switch by it.
enum class InputMethod { On, Off };

struct Field {
    int number;                    // 1..9, the order of the header lines
    std::string_view label;        // 14 Shift-JIS bytes, also the caption of its label panel
    InputMethod inputMethod;       // what the field asks of the input method on entry
    std::string_view settingsKey;  // key in section "syoki", empty when not remembered
};

// The nine fields in header-line order.
extern const std::array<Field, kFieldCount> kFields;

// 64 hyphen-minus characters.
extern const std::string_view kSeparatorLine;
// "※このReadmeはBunzoraで作成されています。" in Shift-JIS.
extern const std::string_view kSignatureLine;
// "【その他説明】", the caption of the explanation box's label panel.
extern const std::string_view kExplanationLabel;

using FieldValues = std::array<std::string, kFieldCount>;

// One line of a text and the line break that ends it.
struct Line {
    std::string_view text;
    std::string_view lineBreak;  // "\r\n", "\r", "\n", or empty for a last line without one
};

// The lines of bytes by the reader's rule: CR LF, or a CR or an LF that is
// not part of a CR LF pair, ends a line (so LF CR is two line breaks); a line
// break at the very end opens no further line, and an empty text has no
// lines. NUL is an ordinary byte here.
std::vector<Line> splitLines(std::string_view bytes);

// What must be appended to an explanation so that its last logical line is the
// signature line: nothing; CR LF + signature + CR LF (empty text, or a text
// ending with a line break); or CR LF + CR LF + signature (a text ending inside
// a line). The last logical line is the text after the last CR LF, where a CR LF
// at the very end opens no further line.
std::string_view signatureAppendix(std::string_view explanation);

// The readme text: a header line (label + value + CR LF) for every non-empty
// value, the separator line + CR LF, then the explanation unchanged.
std::string compose(const FieldValues& values, std::string_view explanation);

struct ReadResult {
    enum class Status {
        Ok,
        NoLine,     // nothing left once trailing empty lines are dropped; index -1
        NotSigned,  // the last non-empty line is not the signature line
        TooShort,   // a positional read ran out of lines; index says which
    };
    Status status = Status::NoLine;
    int index = -1;           // the line index a failed read could not get
    FieldValues values;       // only meaningful when status == Ok
    std::string explanation;  // lines joined with CR LF, no break after the last
};

// Reads the bytes of a whole file. All or nothing: either every value and the
// explanation, or one refusal.
ReadResult read(std::string_view bytes);

// The same two functions written to be read rather than to be fast
// (reference.cpp). They give the same answers as compose() and read() above
// for every input; the program calls those.
namespace reference {
std::string compose(const FieldValues& values, std::string_view explanation);
ReadResult read(std::string_view bytes);
}  // namespace reference

}  // namespace readme
