#pragma once

// Numbers as the Dart core library reads and prints them (see dart_text.h).

#include <QJsonValue>
#include <QString>

#include <optional>

namespace davad::dart {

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

}  // namespace davad::dart
