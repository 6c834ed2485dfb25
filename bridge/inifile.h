// The settings accessor: the profile file of one path, read and written as
// text. Every call reaches the file at once; the accessor keeps the bytes it
// read last, so the reads of one load (or the writes of one store) read the
// file again only when another program changed it in between.
#pragma once

#include "settings/profile.h"

#include <QList>
#include <QPair>
#include <QString>
#include <string>

namespace bridge {

class IniFile {
public:
    explicit IniFile(const QString& path);

    // The value, or def when the file, section or key is missing or unreadable
    // (at most 2047 bytes of it).
    QString readString(const QString& section, const QString& key, const QString& def) const;
    // Raises bridge::Error naming the file when the value cannot be written.
    void writeString(const QString& section, const QString& key, const QString& value) const;
    // Writes several keys of one section in one replacement of the file, under
    // one lock; nothing is written when any of them cannot be. Raises
    // bridge::Error naming the file.
    void writeStrings(const QString& section, const QList<QPair<QString, QString>>& values) const;

    const QString& fileName() const { return path_; }
    // Whether the last write went ahead without the lock that makes programs
    // storing at once take turns (settings::profile::File).
    bool lastWriteUnguarded() const { return unguarded_; }

private:
    QString path_;
    mutable settings::profile::File file_;
    mutable bool unguarded_ = false;
};

// The settings file of the running program: its executable's path with the
// extension ".ini" when that folder (or that file) can be written, otherwise
// bunzora/bunzora.ini in the user's configuration folder (settingslocation.h).
QString settingsPath();

}  // namespace bridge
