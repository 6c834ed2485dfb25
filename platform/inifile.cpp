/*
 * Connects Qt strings to the byte-level settings file: each call encodes section, key and value
 * through sjisqt before reaching file_, decodes what comes back, and turns write failures into
 * platform::Error.
 */
#include "inifile.h"

#include "errors.h"
#include "profile.h"
#include "settingslocation.h"
#include "sjisqt.h"
#include "system.h"

#include <QFile>

namespace platform {

IniFile::IniFile(const QString& path) : path_(path), file_(QFile::encodeName(path).toStdString()) { }

QString IniFile::readString(const QString& section, const QString& key, const QString& def) const
{
    return sjisqt::decode(file_.readString(sjisqt::encode(section), sjisqt::encode(key), sjisqt::encode(def)));
}

void IniFile::writeString(const QString& section, const QString& key, const QString& value) const
{
    // The folder is made first, so a settings file whose folder does not yet exist can still be
    // written.
    makeSettingsFolder(path_);
    try {
        file_.writeString(sjisqt::encode(section), sjisqt::encode(key), sjisqt::encode(value));
    } catch (const profile::WriteError& e) {
        throw Error(QString::fromLocal8Bit(e.what()));
    }
}

QString settingsPath()
{
    return settingsLocationFor(executablePath());
}

}  // namespace platform
