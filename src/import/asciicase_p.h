#pragma once

// Protocol words (schemes, verbs, header parameters) match ignoring ASCII case
// only: the toolkit's case folding would also let "ſ" stand for "s".

#include <QLatin1String>
#include <QStringView>

namespace davad::detail {

inline bool matchesAsciiCi(QStringView text, qsizetype at, QLatin1String word) {
  if (at < 0 || at + word.size() > text.size())
    return false;
  for (qsizetype i = 0; i < word.size(); ++i) {
    char16_t a = text[at + i].unicode();
    char16_t b = char16_t(word[i].unicode());
    if (a >= u'A' && a <= u'Z')
      a += 32;
    if (b >= u'A' && b <= u'Z')
      b += 32;
    if (a != b)
      return false;
  }
  return true;
}

}  // namespace davad::detail
