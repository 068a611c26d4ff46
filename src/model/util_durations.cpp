#include "model/util_durations.h"
#include "model/dart_number.h"

#include <QList>

#include <cmath>

using namespace Qt::StringLiterals;

namespace davad {

namespace {

struct DurationUnit {
  QString text;
  double nanoseconds;
};

// Searched in order: "ms" must be tried before "m".
const QList<DurationUnit>& durationUnits() {
  static const QList<DurationUnit> units = {
      {u"ns"_s, 1},   {u"us"_s, 1e3}, {u"\u00B5s"_s, 1e3}, {u"\u03BCs"_s, 1e3},
      {u"ms"_s, 1e6}, {u"s"_s, 1e9},  {u"m"_s, 60e9},      {u"h"_s, 3600e9},
  };
  return units;
}

bool isAsciiDigit(QChar c) {
  return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

}  // namespace

std::optional<double> parseGoDurationNs(const QString& text) {
  QStringView rest(text);
  bool negative = false;
  if (rest.startsWith(QLatin1Char('+')) || rest.startsWith(QLatin1Char('-'))) {
    negative = rest.front() == QLatin1Char('-');
    rest = rest.mid(1);
  }
  if (rest == u"0")
    return 0.0;
  if (rest.isEmpty())
    return std::nullopt;

  double sum = 0;
  while (!rest.isEmpty()) {
    qsizetype i = 0;
    while (i < rest.size() && isAsciiDigit(rest.at(i)))
      ++i;
    if (i < rest.size() && rest.at(i) == QLatin1Char('.')) {
      ++i;
      while (i < rest.size() && isAsciiDigit(rest.at(i)))
        ++i;
    }
    QString number = rest.left(i).toString();
    if (number.isEmpty() || number == u".")
      return std::nullopt;
    rest = rest.mid(i);

    const DurationUnit* unit = nullptr;
    for (const DurationUnit& candidate : durationUnits()) {
      if (rest.startsWith(candidate.text)) {
        unit = &candidate;
        break;
      }
    }
    if (!unit)
      return std::nullopt;
    rest = rest.mid(unit->text.size());

    if (number.startsWith(QLatin1Char('.')))
      number.prepend(QLatin1Char('0'));
    if (number.endsWith(QLatin1Char('.')))
      number.chop(1);
    const auto value = dart::doubleTryParse(number);
    if (!value)
      return std::nullopt;
    sum += *value * unit->nanoseconds;
  }
  if (!(sum <= std::ldexp(1.0, 63)))
    return std::nullopt;
  return negative ? -sum : sum;
}

}  // namespace davad
