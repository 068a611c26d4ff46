#include "model/textcut.h"

namespace davad {

QString cutText(const QString& text, qsizetype maxChars) {
  if (text.size() <= maxChars)
    return text;
  qsizetype end = qMax<qsizetype>(maxChars, 0);
  if (end > 0 && text.at(end - 1).isHighSurrogate())
    --end;
  return text.left(end);
}

}  // namespace davad
