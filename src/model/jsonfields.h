#pragma once

// Field readers and writers shared by the record sources. Readers never fail:
// a value of the wrong JSON type reads as the fallback or as absent.

#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QStringList>

#include <optional>

namespace davad::detail {

QString strOr(const QJsonObject& json, const QString& key, const QString& fallback);
std::optional<QString> optStr(const QJsonObject& json, const QString& key);
// Every element becomes text (numbers, flags and null included); absent unless an array.
std::optional<QStringList> strList(const QJsonValue& value);
// A JSON number cut toward zero and limited to 64 bits; absent for any other type.
std::optional<qint64> optInt(const QJsonObject& json, const QString& key);
// True only for JSON true.
bool isTrue(const QJsonObject& json, const QString& key);

void putOpt(QJsonObject& json, const QString& key, const std::optional<QString>& value);
void putOpt(QJsonObject& json, const QString& key, const std::optional<qint64>& value);
void putFlag(QJsonObject& json, const QString& key, bool value);

}  // namespace davad::detail
