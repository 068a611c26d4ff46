#pragma once

// Protocol words and field names match ignoring ASCII case only: the
// toolkit's case folding would also let "ſ" stand for "s" and the Kelvin
// sign for "k".

#include <QStringView>

namespace davad {

constexpr char16_t asciiLower(char16_t unit) {
  return unit >= u'A' && unit <= u'Z' ? char16_t(unit + (u'a' - u'A')) : unit;
}

// Whether the texts are equal once their ASCII capitals are lowered; `other`
// is a QStringView, a QString or a QLatin1StringView.
template <typename Other>
bool equalsAsciiCi(QStringView text, const Other& other) {
  if (text.size() != other.size())
    return false;
  for (qsizetype i = 0; i < text.size(); ++i) {
    if (asciiLower(text[i].unicode()) != asciiLower(char16_t(other[i].unicode())))
      return false;
  }
  return true;
}

}  // namespace davad
