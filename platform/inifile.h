// The settings accessor: the profile file of one path, read and written as
// text. It holds only the path; every call reaches the file at once.
#pragma once

#include <QString>
#include <string>

namespace platform {

class TIniFile {
public:
    explicit TIniFile(const QString& path);

    // The value, or def when the file, section or key is missing or unreadable
    // (at most 2047 bytes of it).
    QString ReadString(const QString& section, const QString& key, const QString& def) const;
    // Raises platform::Error naming the file when the value cannot be written.
    void WriteString(const QString& section, const QString& key, const QString& value) const;

    const QString& FileName() const { return path_; }

private:
    QString path_;
    std::string nativePath_;
};

// The settings file of the running program: its executable's path with the
// extension ".ini".
QString settingsPath();

}  // namespace platform
