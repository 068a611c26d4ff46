#pragma once

#include <QString>
#include <QVariant>

// Values that code above the platform layer keeps across runs, in the
// platform state store "state.ini".
namespace davad::platform {

QVariant persistentValue(const QString& key);
// Written to disk at once.
void setPersistentValue(const QString& key, const QVariant& value);

}  // namespace davad::platform
