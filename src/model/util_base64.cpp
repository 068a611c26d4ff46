#include "model/dartcompat.h"
#include "model/util.h"

namespace davad {

namespace {

int sextet(char16_t c) {
  if (c >= u'A' && c <= u'Z')
    return c - u'A';
  if (c >= u'a' && c <= u'z')
    return c - u'a' + 26;
  if (c >= u'0' && c <= u'9')
    return c - u'0' + 52;
  if (c == u'+')
    return 62;
  if (c == u'/')
    return 63;
  return -1;
}

}  // namespace

std::optional<QString> tryB64(const QString& text) {
  QString cleaned;
  cleaned.reserve(text.size());
  for (const QChar c : text) {
    const char16_t u = c.unicode();
    if (dart::isRegexSpace(u))
      continue;
    cleaned.append(u == u'-' ? QLatin1Char('+') : u == u'_' ? QLatin1Char('/') : c);
  }
  if (cleaned.isEmpty())
    return std::nullopt;

  if (cleaned.endsWith(QLatin1Char('='))) {
    const bool doublePad = cleaned.size() >= 2 && cleaned.at(cleaned.size() - 2) == QLatin1Char('=');
    cleaned.chop(doublePad ? 2 : 1);
  }
  if (cleaned.size() % 4 == 1)
    return std::nullopt;

  QByteArray bytes;
  bytes.reserve(cleaned.size() / 4 * 3 + 2);
  quint32 bits = 0;
  int count = 0;
  for (const QChar c : std::as_const(cleaned)) {
    const int v = sextet(c.unicode());
    if (v < 0)
      return std::nullopt;
    bits = (bits << 6) | quint32(v);
    if (++count == 4) {
      bytes.append(char((bits >> 16) & 0xFF));
      bytes.append(char((bits >> 8) & 0xFF));
      bytes.append(char(bits & 0xFF));
      bits = 0;
      count = 0;
    }
  }
  // A short final group must not carry bits beyond its last byte.
  if (count == 3) {
    if (bits & 0x3)
      return std::nullopt;
    bytes.append(char((bits >> 10) & 0xFF));
    bytes.append(char((bits >> 2) & 0xFF));
  } else if (count == 2) {
    if (bits & 0xF)
      return std::nullopt;
    bytes.append(char((bits >> 4) & 0xFF));
  }
  return dart::utf8Decode(bytes);
}

}  // namespace davad
