#pragma once

#include <QJsonValue>
#include <QString>
#include <QStringView>

namespace davad {

// Shown behind a parser's own prefix when JSON carried inside a link is nested too deeply.
inline const QString jsonTooDeepMessage = QStringLiteral("слишком глубокая вложенность JSON");

// Percent-decoding as UTF-8 ("+" stays "+"); a bad escape or bad UTF-8 gives the text back unchanged.
QString safeDecode(const QString& text);
QString safeDecode(QStringView text);

// Removes control and text-direction characters, then trims.
QString sanitizeName(const QString& text, bool keepNewlines = false);

// The value of a hexadecimal digit, or -1 for any other character.
int hexDigitValue(char32_t c);

// Reads the strict UTF-8 sequence at `at` (before `end`): no overlong form, no
// surrogate, nothing above U+10FFFF. Gives its length in bytes and sets
// `code`, or gives 0 when `at` starts no such sequence.
inline int strictUtf8Sequence(const unsigned char* at, const unsigned char* end, char32_t& code) {
  const unsigned char lead = *at;
  if (lead < 0x80) {
    code = lead;
    return 1;
  }
  int length = 0;
  unsigned char lo = 0x80, hi = 0xBF;  // the bounds of the second byte
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    code = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    code = lead & 0x0F;
    if (lead == 0xE0)
      lo = 0xA0;
    else if (lead == 0xED)
      hi = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    code = lead & 0x07;
    if (lead == 0xF0)
      lo = 0x90;
    else if (lead == 0xF4)
      hi = 0x8F;
  } else {
    return 0;
  }
  if (end - at < length)
    return 0;
  for (int i = 1; i < length; ++i) {
    if (at[i] < lo || at[i] > hi)
      return 0;
    code = (code << 6) | (at[i] & 0x3F);
    lo = 0x80;
    hi = 0xBF;
  }
  return length;
}

// Writes the UTF-8 form of a code point from U+0080 up and gives the end of it.
inline char* writeUtf8CodePoint(char* to, char32_t code) {
  if (code < 0x800) {
    *to++ = char(0xC0 | (code >> 6));
  } else if (code < 0x10000) {
    *to++ = char(0xE0 | (code >> 12));
    *to++ = char(0x80 | ((code >> 6) & 0x3F));
  } else {
    *to++ = char(0xF0 | (code >> 18));
    *to++ = char(0x80 | ((code >> 12) & 0x3F));
    *to++ = char(0x80 | ((code >> 6) & 0x3F));
  }
  *to++ = char(0x80 | (code & 0x3F));
  return to;
}

// "1", "true", "True" and "yes", exactly as written.
bool truthy(const QString& text);

// How deeply JSON from outside may nest; deeper text is refused unread.
inline constexpr int kMaxJsonDepth = 64;

// Deepest nesting of "[" and "{" outside strings; the text is not validated.
int jsonNestingDepth(const QString& text);

namespace detail {
// A JSON flag: true, the number 1, or a string that is truthy().
bool truthyJson(const QJsonValue& value);
}  // namespace detail

}  // namespace davad
