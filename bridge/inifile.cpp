/*
 * Qt's text is bridged to the settings profile file. Each section, key and value is encoded to
 * Shift-JIS bytes before it reaches settings::profile::File, and a read value is decoded back.
 * Every write goes through writeStrings, which makes the folder, writes all pairs in one call,
 * records whether the lock was skipped, and turns the profile's WriteError into bridge::Error.
 */
#include "bridge/inifile.h"

#include "bridge/error.h"
#include "bridge/settingslocation.h"
#include "bridge/sjisqt.h"
#include "platform/nativepath.h"
#include "platform/system.h"
#include "settings/location.h"
#include "settings/profile.h"

#include <QFile>

namespace bridge {

// A write in place (a settings file in a folder that takes no new file) keeps
// the old content in the program's backup folder when it cannot keep it
// beside the file.
IniFile::IniFile(const QString& path)
    : path_(path), file_(platform::nativePath(path),
                         files::safe::Options{settings::location::backupFolderFor(
                             platform::nativePath(platform::executablePath()))})
{ }

QString IniFile::readString(const QString& section, const QString& key, const QString& def) const
{
    return bridge::sjisqt::decode(file_.readString(bridge::sjisqt::encode(section),
                                                   bridge::sjisqt::encode(key), bridge::sjisqt::encode(def)));
}

void IniFile::writeString(const QString& section, const QString& key, const QString& value) const
{
    // A single key is a one-pair writeStrings, so it gets the same folder making and error
    // conversion.
    writeStrings(section, {{key, value}});
}

void IniFile::writeStrings(const QString& section, const QList<QPair<QString, QString>>& values) const
{
    // Its own failure is ignored and surfaces as the write's error below.
    makeSettingsFolder(path_);
    // The encoded strings alternate: element 2i is a key and 2i+1 its value, so two pairs give
    // four strings.
    std::vector<std::string> bytes;
    bytes.reserve(static_cast<std::size_t>(values.size()) * 2);
    for (const auto& [key, value] : values) {
        bytes.push_back(bridge::sjisqt::encode(key));
        bytes.push_back(bridge::sjisqt::encode(value));
    }
    std::vector<settings::profile::File::KeyValue> pairs;
    for (std::size_t i = 0; i < bytes.size(); i += 2)
        pairs.push_back({bytes[i], bytes[i + 1]});
    try {
        file_.writeStrings(bridge::sjisqt::encode(section), pairs);
        // Set only after a successful write; a thrown write keeps the previous flag.
        unguarded_ = file_.lastWriteUnguarded();
    } catch (const settings::profile::WriteError& e) {
        throw Error(QString::fromLocal8Bit(e.what()));
    }
}

QString settingsPath()
{
    return settingsLocationFor(platform::executablePath());
}

}  // namespace bridge
