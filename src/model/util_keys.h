#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <QStringView>
#include <functional>

namespace davad {

// Xray matches keys to its field names ignoring ASCII case, and also reads
// U+212A as "k" and U+017F as "s"; two keys are one field when their folds match.
QString foldKey(const QString& key);

// Whether `key` in lower case equals `lower`.
bool lowerEquals(QStringView key, QStringView lower);

// The key, as written, of the member whose lower-case key equals `name`, a
// lower-case literal; a null string when none.
QString keyCI(const QJsonObject& object, const QString& name);

void removeKeyFolded(QJsonObject& object, const QString& key);

// A deep copy without the keys, at every depth, for which `drop` holds.
QJsonValue withoutKeysDeep(const QJsonValue& value, const std::function<bool(const QString&)>& drop);

// A deep copy without the keys that name local files, in every folded spelling.
QJsonValue withoutXrayFileKeys(const QJsonValue& value);

// Leaves at most one spelling of each key: the exact one when present, a lone variant renamed to it.
void canonicalizeKeys(QJsonObject& object, const QList<QString>& keys);

}  // namespace davad
