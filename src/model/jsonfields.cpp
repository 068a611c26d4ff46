#include "model/jsonfields.h"

#include "model/dart_json.h"
#include "model/dart_number.h"

#include <QJsonArray>

namespace davad::detail {

QString strOr(const QJsonObject& json, const QString& key, const QString& fallback) {
  const QJsonValue value = json.value(key);
  return value.isString() ? value.toString() : fallback;
}

std::optional<QString> optStr(const QJsonObject& json, const QString& key) {
  const QJsonValue value = json.value(key);
  if (!value.isString())
    return std::nullopt;
  return value.toString();
}

std::optional<QStringList> strList(const QJsonValue& value) {
  if (!value.isArray())
    return std::nullopt;
  QStringList list;
  for (const QJsonValue& element : value.toArray())
    list.append(dart::toString(element));
  return list;
}

std::optional<qint64> optInt(const QJsonObject& json, const QString& key) {
  const QJsonValue value = json.value(key);
  if (!value.isDouble())
    return std::nullopt;
  return dart::numToInt(value);
}

bool isTrue(const QJsonObject& json, const QString& key) {
  return json.value(key).toBool(false);
}

void putOpt(QJsonObject& json, const QString& key, const std::optional<QString>& value) {
  if (value)
    json.insert(key, *value);
}

void putOpt(QJsonObject& json, const QString& key, const std::optional<qint64>& value) {
  if (value)
    json.insert(key, *value);
}

void putFlag(QJsonObject& json, const QString& key, bool value) {
  if (value)
    json.insert(key, true);
}

}  // namespace davad::detail
