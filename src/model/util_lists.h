#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace davad {

// Port-hopping list in normal form ("443,8443-8450"); bad pieces are dropped, none left is no value.
std::optional<QString> normalizePortRanges(const std::optional<QString>& text);

// Comma-separated items, trimmed, empty ones dropped; no value rather than an empty list.
std::optional<QStringList> splitList(const std::optional<QString>& text);

// The objects among the elements of a JSON array; nothing for any other value.
QList<QJsonObject> objectsOf(const QJsonValue& value);

}  // namespace davad
