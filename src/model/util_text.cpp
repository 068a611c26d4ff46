#include "model/util_text.h"
#include "model/dart_json.h"
#include "model/dart_text.h"

#include <QVarLengthArray>

#include <algorithm>
#include <iterator>

namespace davad {

namespace {

// Writes the UTF-8 of the non-ASCII unit at i, or of the pair starting there (then
// advancing i); an unpaired surrogate becomes U+FFFD (the toolkit would write "?").
char* writeUtf8(char* out, QStringView text, qsizetype& i) {
  char32_t cp = text.at(i).unicode();
  if (QChar::isHighSurrogate(cp) && i + 1 < text.size() && text.at(i + 1).isLowSurrogate())
    cp = QChar::surrogateToUcs4(char16_t(cp), text.at(++i).unicode());
  else if (QChar::isSurrogate(cp))
    cp = QChar::ReplacementCharacter;
  return writeUtf8CodePoint(out, cp);
}

bool isRemovedFromName(char16_t u, bool keepNewlines) {
  if (u <= 0x1F)
    return !(keepNewlines && u == 0x0A);
  // The line and paragraph separators break a name into lines like a line feed.
  if (u == 0x2028 || u == 0x2029)
    return !keepNewlines;
  return (u >= 0x7F && u <= 0x9F) || u == 0x061C || u == 0x200E || u == 0x200F ||
         (u >= 0x202A && u <= 0x202E) || (u >= 0x2066 && u <= 0x2069);
}

QString decodeEscapes(QStringView text) {
  // The text is read as UTF-8 with its escapes replaced by their bytes; a unit
  // takes at most three bytes, a surrogate pair four.
  // Parts of links are short: they are decoded on the stack.
  QVarLengthArray<char, 512> out(text.size() * 3);
  char* end = out.data();
  for (qsizetype i = 0; i < text.size(); ++i) {
    const char16_t unit = text.at(i).unicode();
    if (unit >= 0x80) {
      end = writeUtf8(end, text, i);
      continue;
    }
    if (unit != u'%') {
      *end++ = char(unit);
      continue;
    }
    if (i + 2 >= text.size())
      return text.toString();
    const int high = hexDigitValue(text.at(i + 1).unicode());
    const int low = hexDigitValue(text.at(i + 2).unicode());
    if (high < 0 || low < 0)
      return text.toString();
    *end++ = char(high * 16 + low);
    i += 2;
  }
  const QByteArrayView bytes(out.constData(), end - out.constData());
  const auto decoded = dart::utf8Decode(bytes);
  if (!decoded)
    return text.toString();
  // The decoder drops a leading byte-order mark; a name may legitimately start with one.
  if (bytes.startsWith("\xEF\xBB\xBF"))
    return QChar(0xFEFF) + *decoded;
  return *decoded;
}

}  // namespace

QString safeDecode(const QString& text) {
  // Shared, not copied, when there is nothing to decode.
  return text.contains(QLatin1Char('%')) ? decodeEscapes(text) : text;
}

QString safeDecode(QStringView text) {
  return text.contains(QLatin1Char('%')) ? decodeEscapes(text) : text.toString();
}

QString sanitizeName(const QString& text, bool keepNewlines) {
  const auto removed = [keepNewlines](QChar c) { return isRemovedFromName(c.unicode(), keepNewlines); };
  // A clean name, the usual case, is shared rather than copied.
  if (std::none_of(text.begin(), text.end(), removed))
    return dart::trim(text);
  QString kept;
  kept.reserve(text.size());
  std::remove_copy_if(text.begin(), text.end(), std::back_inserter(kept), removed);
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

int hexDigitValue(char32_t c) {
  if (c >= '0' && c <= '9')
    return int(c - '0');
  if (c >= 'a' && c <= 'f')
    return int(c - 'a') + 10;
  if (c >= 'A' && c <= 'F')
    return int(c - 'A') + 10;
  return -1;
}

}  // namespace davad
