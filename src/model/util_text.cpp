#include "model/util_text.h"
#include "model/dart_json.h"
#include "model/dart_text.h"

#include <algorithm>

namespace davad {

namespace {

int hexValue(char c) {
  if (c >= '0' && c <= '9')
    return c - '0';
  if (c >= 'a' && c <= 'f')
    return c - 'a' + 10;
  if (c >= 'A' && c <= 'F')
    return c - 'A' + 10;
  return -1;
}

// UTF-8 with every unpaired surrogate written as U+FFFD (the toolkit would write "?").
QByteArray utf8WithReplacement(const QString& text) {
  QString repaired;
  for (qsizetype i = 0; i < text.size(); ++i) {
    const QChar c = text.at(i);
    if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
      repaired.append(c);
      repaired.append(text.at(++i));
    } else {
      repaired.append(c.isSurrogate() ? QChar(QChar::ReplacementCharacter) : c);
    }
  }
  return repaired.toUtf8();
}

bool isRemovedFromName(char16_t u, bool keepNewlines) {
  if (u <= 0x1F)
    return !(keepNewlines && u == 0x0A);
  return (u >= 0x7F && u <= 0x9F) || u == 0x200E || u == 0x200F || (u >= 0x202A && u <= 0x202E) ||
         (u >= 0x2066 && u <= 0x2069);
}

}  // namespace

QString safeDecode(const QString& text) {
  if (!text.contains(QLatin1Char('%')))
    return text;
  const QByteArray in = utf8WithReplacement(text);
  QByteArray out;
  out.reserve(in.size());
  for (qsizetype i = 0; i < in.size(); ++i) {
    if (in.at(i) != '%') {
      out.append(in.at(i));
      continue;
    }
    if (i + 2 >= in.size())
      return text;
    const int high = hexValue(in.at(i + 1));
    const int low = hexValue(in.at(i + 2));
    if (high < 0 || low < 0)
      return text;
    out.append(char(high * 16 + low));
    i += 2;
  }
  const auto decoded = dart::utf8Decode(out);
  if (!decoded)
    return text;
  // The decoder drops a leading byte-order mark; a name may legitimately start with one.
  if (out.startsWith("\xEF\xBB\xBF"))
    return QChar(0xFEFF) + *decoded;
  return *decoded;
}

QString sanitizeName(const QString& text, bool keepNewlines) {
  QString kept;
  kept.reserve(text.size());
  for (const QChar c : text) {
    if (!isRemovedFromName(c.unicode(), keepNewlines))
      kept.append(c);
  }
  return dart::trim(kept);
}

bool truthy(const QString& text) {
  return text == QLatin1String("1") || text == QLatin1String("true") || text == QLatin1String("True") ||
         text == QLatin1String("yes");
}

namespace detail {

bool truthyJson(const QJsonValue& value) {
  if (value.isBool())
    return value.toBool();
  if (value.isDouble())
    return value.toDouble() == 1.0;
  if (value.isString())
    return truthy(value.toString());
  return false;
}

}  // namespace detail

int jsonNestingDepth(const QString& text) {
  int depth = 0;
  int deepest = 0;
  bool inString = false;
  for (qsizetype i = 0; i < text.size(); ++i) {
    const char16_t u = text.at(i).unicode();
    if (inString) {
      if (u == u'\\')
        ++i;
      else if (u == u'"')
        inString = false;
    } else if (u == u'"') {
      inString = true;
    } else if (u == u'[' || u == u'{') {
      deepest = std::max(deepest, ++depth);
    } else if ((u == u']' || u == u'}') && depth > 0) {
      --depth;
    }
  }
  return deepest;
}

}  // namespace davad
