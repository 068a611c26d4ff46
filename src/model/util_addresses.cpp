#include "model/util_addresses.h"
#include "model/dart_number.h"

#include <QStringList>

#include <algorithm>

namespace davad {

namespace {

bool isAsciiDigit(QChar c) {
  return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

bool isIpv4Shape(const QString& text) {
  const QStringList groups = text.split(QLatin1Char('.'));
  if (groups.size() != 4)
    return false;
  for (const QString& g : groups) {
    if (g.isEmpty() || g.size() > 3 || !std::all_of(g.begin(), g.end(), isAsciiDigit))
      return false;
  }
  return true;
}

bool isIpv6Shape(const QString& text) {
  if (!text.contains(QLatin1Char(':')))
    return false;
  return std::all_of(text.begin(), text.end(), [](QChar c) {
    const char16_t u = c.unicode();
    return isAsciiDigit(c) || (u >= u'a' && u <= u'f') || (u >= u'A' && u <= u'F') || u == u':' || u == u'.';
  });
}

}  // namespace

bool isIp(const QString& text) {
  return !text.isEmpty() && (isIpv4Shape(text) || isIpv6Shape(text));
}

bool isCidrOrIp(const QString& text) {
  const QStringList pieces = text.split(QLatin1Char('/'));
  if (pieces.size() > 2)
    return false;
  if (pieces.size() == 2)
    return dart::intTryParse(pieces.at(1)).has_value() && isIp(pieces.at(0));
  return isIp(text);
}

}  // namespace davad
