#pragma once

#include <QString>

namespace davad {

// n bytes from the system's secure generator as 2n lower-case hexadecimal digits.
QString randomId(int byteCount);

// Stable 16-digit id of a text; stored profile ids depend on its exact arithmetic.
QString hashId(const QString& text);

}  // namespace davad
