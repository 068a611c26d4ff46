#include "model/util_addresses.h"
#include "model/dart_number.h"

#include <QStringView>

#include <algorithm>

namespace davad {

namespace {

bool isAsciiDigit(QChar c) {
  return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

// Four groups of one to three digits.
bool isIpv4Shape(QStringView text) {
  int dots = 0;
  qsizetype digits = 0;
  for (const QChar c : text) {
    if (c == u'.') {
      if (digits == 0 || ++dots > 3)
        return false;
      digits = 0;
    } else if (!isAsciiDigit(c) || ++digits > 3) {
      return false;
    }
  }
  return dots == 3 && digits > 0;
}

bool isIpv6Shape(QStringView text) {
  if (!text.contains(u':'))
    return false;
  return std::all_of(text.begin(), text.end(), [](QChar c) {
    const char16_t u = c.unicode();
    return isAsciiDigit(c) || (u >= u'a' && u <= u'f') || (u >= u'A' && u <= u'F') || u == u':' || u == u'.';
  });
}

// Views, not pieces: the rule lists of every connection come through here.
bool isIpShape(QStringView text) {
  return !text.isEmpty() && (isIpv4Shape(text) || isIpv6Shape(text));
}

}  // namespace

bool isIp(const QString& text) {
  return isIpShape(text);
}

bool isCidrOrIp(const QString& text) {
  const qsizetype slash = text.indexOf(u'/');
  if (slash < 0)
    return isIpShape(text);
  const QStringView bits = QStringView(text).sliced(slash + 1);
  if (bits.contains(u'/'))
    return false;
  return isIpShape(QStringView(text).first(slash)) && dart::intTryParse(bits.toString()).has_value();
}

}  // namespace davad
