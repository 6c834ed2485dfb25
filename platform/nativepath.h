// Paths between Qt's strings and the plain libraries, which take a path as
// "native" bytes: on POSIX systems the system's own bytes (which need not be
// UTF-8: QFile::encodeName), on Windows UTF-8, which the libraries' Windows
// halves turn into UTF-16 for the system's wide calls. One half for each
// system: nativepath_posix.cpp, nativepath_win.cpp.
#pragma once

#include <QString>
#include <string>
#include <vector>

class QUrl;

namespace platform {

// A path as a dialog or Qt gives it, as the plain libraries take it.
std::string nativePath(const QString& path);
// The reverse, for a dialog's initial name or a message.
QString fromNativePath(const std::string& path);
// The file a dropped address names, as the plain libraries take it; empty
// when it names no local file. A name that is not UTF-8 on a POSIX system
// keeps its bytes.
std::string nativePathOfUrl(const QUrl& url);
// The program's arguments as native paths would need them where Qt could not
// decode one: on POSIX systems argv's own bytes; on Windows nothing, since Qt
// reads the wide command line there and every name decodes.
std::vector<std::string> commandLineBytes(int argc, char** argv);

}  // namespace platform
