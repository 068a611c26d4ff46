#pragma once

// Checks applied to a whole Xray configuration that came from outside before it runs.

#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <QStringList>

namespace davad::gen {

// The top-level sections a foreign configuration may keep, in their canonical spelling.
const QStringList& foreignTopLevel();

// A rule value ("ext:", "ext-ip:", "ext-domain:", "ext-site:", in any case and
// behind any "!" marks) that reaches for a data file through a path.
bool isUnsafeExtValue(const QString& value);

// Drops unsafe values from the string arrays of the object; false when the
// object must go as a whole (an unsafe string member, or an array left empty).
bool filterExtValues(QJsonObject& object);

// The values of every member whose key matches `key` the way Xray matches field
// names, in key order; empty for anything but an object.
QList<QJsonValue> ciValues(const QJsonValue& value, const QString& key);

// Probe intervals below five minutes, and anything that is no Go duration text, become "5m".
QJsonValue boundProbeInterval(const QJsonValue& value);

}  // namespace davad::gen
