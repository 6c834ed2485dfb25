// The one exception type every failing operation of the windows raises: its
// message is the text the default error box shows. Thrown by the glue below
// the windows (a refused open or save, a settings file that cannot be
// stored); caught only by the windows' guard (widgets/errors.h).
#pragma once

#include <QString>
#include <exception>
#include <string>
#include <utility>

namespace bridge {

class Error : public std::exception {
public:
    explicit Error(QString message) : message_(std::move(message)), utf8_(message_.toStdString()) { }
    const QString& message() const noexcept { return message_; }
    const char* what() const noexcept override { return utf8_.c_str(); }

private:
    QString message_;
    std::string utf8_;
};

}  // namespace bridge
