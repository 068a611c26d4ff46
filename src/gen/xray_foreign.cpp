#include "gen/xray_foreign.h"

#include "model/dart_text.h"
#include "model/util_durations.h"
#include "model/util_keys.h"

#include <QJsonArray>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace davad::gen {

const QStringList& foreignTopLevel() {
  static const QStringList keys = {
      u"dns"_s,    u"routing"_s, u"outbounds"_s, u"observatory"_s, u"burstObservatory"_s,
      u"policy"_s, u"fakedns"_s,
  };
  return keys;
}

bool isUnsafeExtValue(const QString& value) {
  static const QStringList prefixes = {u"ext:"_s, u"ext-ip:"_s, u"ext-domain:"_s, u"ext-site:"_s};
  // One pass over the marks: a value of any length may come from outside.
  qsizetype start = 0;
  while (start < value.size() &&
         (value.at(start) == QLatin1Char('!') || dart::isWhitespace(value.at(start).unicode())))
    ++start;
  const QString rest = value.mid(start);
  const QString lower = dart::toLower(rest);
  const bool external =
      std::any_of(prefixes.begin(), prefixes.end(), [&](const QString& p) { return lower.startsWith(p); });
  if (!external)
    return false;
  return rest.contains(QLatin1Char('/')) || rest.contains(QLatin1Char('\\')) || rest.contains(u".."_s);
}

bool filterExtValues(QJsonObject& object) {
  for (auto it = object.begin(); it != object.end(); ++it) {
    const QJsonValue value = it.value();
    if (value.isString()) {
      if (isUnsafeExtValue(value.toString()))
        return false;
    } else if (value.isArray()) {
      QJsonArray kept;
      bool dropped = false;
      for (const QJsonValue& element : value.toArray()) {
        if (element.isString() && isUnsafeExtValue(element.toString()))
          dropped = true;
        else
          kept.append(element);
      }
      if (!dropped)
        continue;
      if (kept.isEmpty())
        return false;
      it.value() = kept;
    }
  }
  return true;
}

QList<QJsonValue> ciValues(const QJsonValue& value, const QString& key) {
  QList<QJsonValue> values;
  if (!value.isObject())
    return values;
  const QString folded = foldKey(key);
  const QJsonObject object = value.toObject();
  for (auto it = object.begin(); it != object.end(); ++it) {
    if (foldKey(it.key()) == folded)
      values.append(it.value());
  }
  return values;
}

QJsonValue boundProbeInterval(const QJsonValue& value) {
  constexpr double fiveMinutesNs = 300'000'000'000.0;
  if (value.isString()) {
    const std::optional<double> ns = parseGoDurationNs(value.toString());
    if (ns && *ns >= fiveMinutesNs)
      return value;
  }
  return u"5m"_s;
}

}  // namespace davad::gen
