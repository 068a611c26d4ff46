#include "model/util_numbers.h"
#include "model/dart_number.h"

#include <QStringList>

#include <cmath>

using namespace Qt::StringLiterals;

namespace davad {

std::optional<int> parseBoundedInt(const std::optional<QString>& text, int lo, int hi) {
  if (!text || text->isEmpty() || text->size() > 9)
    return std::nullopt;
  int value = 0;
  for (const QChar c : *text) {
    if (c < QLatin1Char('0') || c > QLatin1Char('9'))
      return std::nullopt;
    value = value * 10 + (c.unicode() - u'0');
  }
  if (value < lo || value > hi)
    return std::nullopt;
  return value;
}

std::optional<int> boundedIntValue(const QJsonValue& value, int lo, int hi) {
  if (!value.isDouble())
    return std::nullopt;
  const double d = value.toDouble();
  if (!std::isfinite(d) || std::trunc(d) != d || d < lo || d > hi)
    return std::nullopt;
  return int(d);
}

QString formatBytes(double bytes) {
  static const QStringList units = {u"Б"_s, u"КБ"_s, u"МБ"_s, u"ГБ"_s, u"ТБ"_s};
  if (!(bytes > 0) || !std::isfinite(bytes))
    return u"0 "_s + units.first();
  if (bytes < 1024)
    return QString::number(bytes, 'f', 0) + u' ' + units.first();
  double value = bytes;
  qsizetype unit = 0;
  while (value >= 1024 && unit < units.size() - 1) {
    value /= 1024;
    ++unit;
  }
  QString number;
  if (value >= 1e21)
    number = dart::doubleToString(value);
  else
    number = QString::number(value, 'f', value < 100 ? 1 : 0);
  return number + u' ' + units.at(unit);
}

QString groupedCount(qint64 count) {
  QString text = QString::number(count);
  const qsizetype firstDigit = count < 0 ? 1 : 0;
  for (qsizetype at = text.size() - 3; at > firstDigit; at -= 3)
    text.insert(at, QChar(0x00A0));
  return text;
}

}  // namespace davad
