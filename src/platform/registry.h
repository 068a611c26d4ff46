#pragma once

#include <QSettings>
#include <QString>
#include <memory>

namespace davad::platform {

// A registry key such as "HKEY_CURRENT_USER\Software\...". On Windows the
// native registry (`view64` selects the 64-bit view); elsewhere an INI file
// below the stand-in root, one file per key path.
std::unique_ptr<QSettings> registry(const QString& key, bool view64 = false);

}  // namespace davad::platform
