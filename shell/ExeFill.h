// File > 実行ファイルから読む… and a Windows executable dropped on the form:
// the form's empty fields filled from what the program's own executable says
// (exeinfo/exefields.h maps it to the fields: name, version, copyright
// holder, date, environment). A field the author has already filled is left
// as it is. The values come fitted by the rule typed text goes through (the
// field's bytes, the best fit to Shift-JIS) and are set as the program sets
// any field. One plain message box and a notice to a screen reader say which
// fields were filled and from what; a file that cannot be read, is no
// executable or is cut short is refused in the error box and fills nothing.
#pragma once

#include <QString>
#include <array>
#include <string>
#include <string_view>

class QLineEdit;
class QWidget;

class ExeFill {
public:
    // window: the owner of the dialog and of the notice; fields: the nine
    // header fields in the field table's order.
    ExeFill(QWidget* window, const std::array<QLineEdit*, 9>& fields);

    // The menu command: the open dialog for an .exe or a .dll, then fill().
    void chooseAndFill();
    // Fills the empty fields from the executable at nativePath (the system's
    // bytes). Raises bridge::Error for a refusal, before any field changes.
    void fill(const std::string& nativePath);

    // Whether a dropped file is taken as an executable rather than a readme:
    // its name ends in ".exe" or ".dll", in any case.
    static bool isExecutableName(std::string_view nativePath);

private:
    QWidget* window_;
    std::array<QLineEdit*, 9> fields_;
    // The initial file name of the dialog: the executable chosen last in this run.
    QString lastPath_;
};
