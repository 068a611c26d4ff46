#include "model/util_base64.h"
#include "model/dart_json.h"
#include "model/dart_text.h"

#include <string>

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
  // Written through raw pointers: bodies of several megabytes come through here.
  std::u16string cleaned(text.size(), u'\0');
  qsizetype length = 0;
  for (const QChar c : text) {
    const char16_t u = c.unicode();
    if (!dart::isRegexSpace(u))
      cleaned[length++] = u == u'-' ? u'+' : u == u'_' ? u'/' : u;
  }
  if (length == 0)
    return std::nullopt;

  if (cleaned[length - 1] == u'=')
    length -= length >= 2 && cleaned[length - 2] == u'=' ? 2 : 1;
  if (length % 4 == 1)
    return std::nullopt;

  QByteArray bytes(length / 4 * 3 + 2, Qt::Uninitialized);
  char* out = bytes.data();
  quint32 bits = 0;
  int count = 0;
  for (qsizetype i = 0; i < length; ++i) {
    const int v = sextet(cleaned[i]);
    if (v < 0)
      return std::nullopt;
    bits = (bits << 6) | quint32(v);
    if (++count == 4) {
      *out++ = char((bits >> 16) & 0xFF);
      *out++ = char((bits >> 8) & 0xFF);
      *out++ = char(bits & 0xFF);
      bits = 0;
      count = 0;
    }
  }
  // A short final group must not carry bits beyond its last byte.
  if (count == 3) {
    if (bits & 0x3)
      return std::nullopt;
    *out++ = char((bits >> 10) & 0xFF);
    *out++ = char((bits >> 2) & 0xFF);
  } else if (count == 2) {
    if (bits & 0xF)
      return std::nullopt;
    *out++ = char((bits >> 4) & 0xFF);
  }
  bytes.truncate(out - bytes.constData());
  return dart::utf8Decode(bytes);
}

}  // namespace davad
