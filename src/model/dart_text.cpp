#include "model/dart_text.h"

#include <QChar>

#include <algorithm>

namespace davad::dart {

bool isWhitespace(char16_t u) {
  return (u >= 0x09 && u <= 0x0D) || u == 0x20 || u == 0x85 || u == 0xA0 || u == 0x1680 ||
         (u >= 0x2000 && u <= 0x200A) || u == 0x2028 || u == 0x2029 || u == 0x202F || u == 0x205F ||
         u == 0x3000 || u == 0xFEFF;
}

bool isRegexSpace(char16_t u) {
  return u != 0x85 && isWhitespace(u);
}

bool isLineTerminator(char16_t u) {
  return u == 0x0A || u == 0x0D || u == 0x2028 || u == 0x2029;
}

QStringView trimView(QStringView text) {
  qsizetype start = 0;
  qsizetype end = text.size();
  while (start < end && isWhitespace(text.at(start).unicode()))
    ++start;
  while (end > start && isWhitespace(text.at(end - 1).unicode()))
    --end;
  return text.sliced(start, end - start);
}

QString trim(const QString& text) {
  const QStringView trimmed = trimView(text);
  return trimmed.size() == text.size() ? text : trimmed.toString();
}

QString trimLeft(const QString& text) {
  qsizetype start = 0;
  while (start < text.size() && isWhitespace(text.at(start).unicode()))
    ++start;
  return start == 0 ? text : text.mid(start);
}

namespace {

// Simple one-to-one case mapping per code point; lone surrogates pass through.
template <typename Map>
QString mapCodePoints(const QString& text, Map map) {
  QString out;
  out.reserve(text.size());
  const qsizetype n = text.size();
  for (qsizetype i = 0; i < n; ++i) {
    const char16_t u = text.at(i).unicode();
    char32_t cp = u;
    if (QChar::isHighSurrogate(u) && i + 1 < n && QChar::isLowSurrogate(text.at(i + 1).unicode())) {
      cp = QChar::surrogateToUcs4(u, text.at(i + 1).unicode());
      ++i;
    } else if (QChar::isSurrogate(u)) {
      out.append(QChar(u));
      continue;
    }
    out.append(QChar::fromUcs4(map(cp)));
  }
  return out;
}

bool isAsciiUpper(QChar c) {
  return c >= u'A' && c <= u'Z';
}

QString asciiLower(const QString& text) {
  if (std::none_of(text.begin(), text.end(), isAsciiUpper))
    return text;
  QString lowered = text;
  for (QChar& c : lowered) {
    if (isAsciiUpper(c))
      c = QChar(c.unicode() + 32);
  }
  return lowered;
}

}  // namespace

QString toUpper(const QString& text) {
  return mapCodePoints(text, [](char32_t cp) { return QChar::toUpper(cp); });
}

QString toLower(const QString& text) {
  // ASCII text, the usual case (schemes, keys, protocol words), needs no
  // code-point mapping, and no copy when it is already in lower case.
  if (!text.isEmpty() && std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x80; }))
    return asciiLower(text);
  // Qt maps U+0130 to itself; the simple lower-case mapping is "i".
  return mapCodePoints(text, [](char32_t cp) { return cp == 0x130 ? char32_t('i') : QChar::toLower(cp); });
}

QStringList splitLines(const QString& text) {
  QStringList lines;
  forEachLine(text, [&lines](QStringView line) {
    lines.append(line.toString());
    return true;
  });
  return lines;
}

}  // namespace davad::dart
