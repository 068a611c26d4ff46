#pragma once

#include <QString>
#include <QStringView>

#include <initializer_list>

namespace davad {

// n bytes from the system's secure generator as 2n lower-case hexadecimal digits.
QString randomId(int byteCount);

// Stable 16-digit id of a text; stored profile ids depend on its exact arithmetic.
QString hashId(const QString& text);
// The id of the pieces joined, without building the joined text.
QString hashId(std::initializer_list<QStringView> pieces);

}  // namespace davad
