#pragma once

// UTF-8 and JSON as the Dart core library decodes and prints them (see dart_text.h).

#include <QByteArrayView>
#include <QJsonValue>
#include <QString>

#include <optional>

namespace davad::dart {

std::optional<QString> utf8Decode(QByteArrayView bytes);
// Whether jsonDecode takes `text`: JSON as RFC 8259 has it, nested no deeper than it reads.
bool isJsonText(const QString& text);
std::optional<QJsonValue> jsonDecode(const QString& text);
QString toString(const QJsonValue& value);
bool isNull(const QJsonValue& value);
QJsonValue orNull(const QJsonValue& value);

}  // namespace davad::dart
