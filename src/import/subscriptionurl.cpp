#include "import/asciicase_p.h"
#include "import/classify.h"
#include "model/dart_number.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace davad {

namespace {

bool isAsciiDigit(QChar c) {
  return c >= u'0' && c <= u'9';
}

bool isHexDigit(QChar c) {
  return isAsciiDigit(c) || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}

bool isAsciiLetter(QChar c) {
  return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

// Four dot-separated decimal numbers from 0 to 255, without leading zeros.
bool isDottedIpv4(QStringView text) {
  const auto numbers = text.split(u'.');
  if (numbers.size() != 4)
    return false;
  return std::all_of(numbers.begin(), numbers.end(), [](QStringView n) {
    if (n.isEmpty() || n.size() > 3 || !std::all_of(n.begin(), n.end(), isAsciiDigit))
      return false;
    if (n.size() > 1 && n[0] == u'0')
      return false;
    return n.toInt() <= 255;
  });
}

// The text form of an IPv6 address (RFC 4291, 2.2), without brackets or zone.
bool isIpv6Address(QStringView text) {
  const qsizetype n = text.size();
  if (n < 2 || (text[0] == u':' && text[1] != u':'))
    return false;
  int groups = 0;
  bool compressed = false;
  qsizetype i = 0;
  if (text[0] == u':') {
    compressed = true;
    i = 2;
  }
  while (i < n) {
    const qsizetype start = i;
    while (i < n && isHexDigit(text[i]))
      ++i;
    if (i < n && text[i] == u'.') {
      const QStringView head = text.mid(start, i - start);
      if (head.isEmpty() || !std::all_of(head.begin(), head.end(), isAsciiDigit) ||
          !isDottedIpv4(text.mid(start)))
        return false;
      groups += 2;
      break;
    }
    if (i == start || i - start > 4)
      return false;
    ++groups;
    if (i == n)
      break;
    if (text[i] != u':')
      return false;
    if (++i == n)
      return false;
    if (text[i] == u':') {
      if (compressed)
        return false;
      compressed = true;
      ++i;
    }
  }
  return compressed ? groups + 1 <= 8 : groups == 8;
}

bool isIpvFuture(QStringView text) {
  static const QString allowedMarks = u"!$&'()*+,-.:;=_~"_s;
  if (text.size() < 4 || text[0] != u'v')
    return false;
  qsizetype i = 1;
  while (i < text.size() && isHexDigit(text[i]))
    ++i;
  if (i == 1 || i >= text.size() - 1 || text[i] != u'.')
    return false;
  const QStringView rest = text.mid(i + 1);
  return std::all_of(rest.begin(), rest.end(),
                     [](QChar c) { return isAsciiLetter(c) || isAsciiDigit(c) || allowedMarks.contains(c); });
}

// A zone may be percent-encoded (RFC 6874); "%25" opening it stands for the separator itself.
bool isValidZone(QStringView zone) {
  if (zone.startsWith(u"25"))
    zone = zone.mid(2);
  for (qsizetype i = 0; i < zone.size(); ++i) {
    if (zone[i] != u'%')
      continue;
    if (i + 2 >= zone.size() || !isHexDigit(zone[i + 1]) || !isHexDigit(zone[i + 2]))
      return false;
    i += 2;
  }
  return true;
}

bool isValidIpLiteral(QStringView host) {
  if (host.size() < 2 || !host.endsWith(u']'))
    return false;
  const QStringView inside = host.mid(1, host.size() - 2);
  if (isIpvFuture(inside))
    return true;
  const qsizetype percent = inside.indexOf(u'%');
  if (percent < 0)
    return isIpv6Address(inside);
  return isIpv6Address(inside.left(percent)) && isValidZone(inside.mid(percent + 1));
}

bool isValidPort(QStringView port) {
  if (port.isEmpty() || std::all_of(port.begin(), port.end(), isAsciiDigit))
    return true;
  return dart::intTryParse(port.toString()).has_value();
}

}  // namespace

bool isValidSubscriptionUrl(const QString& url) {
  const QStringView text(url);
  qsizetype pos = 0;
  if (detail::matchesAsciiCi(text, 0, QLatin1String("https:")))
    pos = 6;
  else if (detail::matchesAsciiCi(text, 0, QLatin1String("http:")))
    pos = 5;
  else
    return false;
  for (int k = 0; k < 2; ++k, ++pos) {
    if (pos >= text.size() || (text[pos] != u'/' && text[pos] != u'\\'))
      return false;
  }

  // Walk the authority, noting the last "@" and the first ":" outside bracketed literals.
  const qsizetype authorityStart = pos;
  qsizetype lastAt = -1;
  qsizetype firstColon = -1;
  bool inLiteral = false;
  for (; pos < text.size(); ++pos) {
    const QChar c = text[pos];
    if (inLiteral) {
      inLiteral = c != u']';
      continue;
    }
    if (c == u'/' || c == u'\\' || c == u'?' || c == u'#')
      break;
    if (c == u'[' && (pos == authorityStart || text[pos - 1] == u'@')) {
      inLiteral = true;
    } else if (c == u'@') {
      lastAt = pos;
      firstColon = -1;
    } else if (c == u':' && firstColon < 0) {
      firstColon = pos;
    }
  }
  const qsizetype authorityEnd = pos;

  qsizetype hostStart = authorityStart;
  if (lastAt >= 0) {
    const QStringView userInfo = text.mid(authorityStart, lastAt - authorityStart);
    for (const QChar c : u"/?#[]@"_s) {
      if (userInfo.contains(c))
        return false;
    }
    hostStart = lastAt + 1;
  }
  const qsizetype hostEnd = firstColon >= 0 ? firstColon : authorityEnd;
  const QStringView host = text.mid(hostStart, hostEnd - hostStart);
  if (host.isEmpty())
    return false;
  if (host.startsWith(u'[')) {
    if (!isValidIpLiteral(host))
      return false;
  } else if (host.contains(u'[') || host.contains(u']')) {
    return false;
  }
  return firstColon < 0 || isValidPort(text.mid(firstColon + 1, authorityEnd - firstColon - 1));
}

}  // namespace davad
