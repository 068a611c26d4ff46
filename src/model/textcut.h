#pragma once

#include <QString>

namespace davad {

// The first maxChars UTF-16 units of the text, one fewer when the last kept
// unit would be a high surrogate, so a cut never ends inside a pair.
QString cutText(const QString& text, qsizetype maxChars);

}  // namespace davad
