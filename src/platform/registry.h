#pragma once

#include <QSettings>
#include <QString>
#include <memory>
#include <string>

namespace davad::platform {

// A registry key such as "HKEY_CURRENT_USER\Software\...". On Windows the
// native registry; elsewhere an INI file below the stand-in root, one file per
// key path.
std::unique_ptr<QSettings> registry(const QString& key);

// Where the system keeps `key`, for the crash-time restore's plain calls: on
// Windows the key path itself; elsewhere the stand-in's INI file.
std::wstring registryLocation(const QString& key);

// A string value of a machine-wide key, read on Windows in the 64-bit view
// whatever the build; empty when missing.
QString registryString64(const QString& key, const QString& name);

// A binary value; empty when missing or of another type.
QByteArray registryBinary(const QString& key, const QString& name);

}  // namespace davad::platform
