#pragma once

// Text, number and JSON primitives with the exact behaviour of the Dart core
// library (String.trim, int.tryParse, double.toString, jsonDecode, ...). Text
// that comes from outside is handled only with these, so that links,
// subscriptions and configurations parse identically everywhere.

#include <QByteArray>
#include <QJsonValue>
#include <QString>
#include <QStringList>

#include <optional>

namespace davad::dart {

bool isWhitespace(char16_t unit);
bool isRegexSpace(char16_t unit);
bool isLineTerminator(char16_t unit);

QString trim(const QString& text);
QString trimLeft(const QString& text);
QString toUpper(const QString& text);
QString toLower(const QString& text);
QStringList splitLines(const QString& text);

struct Num {
  bool isInt = false;
  qint64 intValue = 0;
  double value = 0;
};

std::optional<qint64> intTryParse(const QString& text);
std::optional<double> doubleTryParse(const QString& text);
std::optional<Num> numTryParse(const QString& text);
qint64 doubleToInt(double x);
int toInt32(qint64 v);
bool isIntegerNumber(const QJsonValue& v);
qint64 numToInt(const QJsonValue& v);
QString doubleToString(double x);

std::optional<QString> utf8Decode(const QByteArray& bytes);
std::optional<QJsonValue> jsonDecode(const QString& text);
QString toString(const QJsonValue& value);
bool isNull(const QJsonValue& value);
QJsonValue orNull(const QJsonValue& value);

}  // namespace davad::dart
