#pragma once

// Protocol words (schemes, verbs, header parameters) at a place in a text.

#include "model/asciicase.h"

#include <QLatin1String>
#include <QStringView>

namespace davad::detail {

// Whether `word` stands at `at` in the text, ignoring ASCII case.
inline bool matchesAsciiCi(QStringView text, qsizetype at, QLatin1String word) {
  return at >= 0 && at + word.size() <= text.size() && equalsAsciiCi(text.mid(at, word.size()), word);
}

}  // namespace davad::detail
