#pragma once

#include <QString>
#include <QWidget>

#include "onlyone.h"

namespace davad::test {

// The one descendant of `root` of type T with this accessible name, as a
// screen reader would find it; fails the running test (and returns nullptr)
// when there is none or more than one.
template <typename T>
T* findAccessible(const QWidget* root, const QString& name) {
  return onlyOne<T>(
      root, [&name](const T* candidate) { return candidate->accessibleName() == name; },
      QStringLiteral("with the accessible name \"%1\"").arg(name));
}

}  // namespace davad::test
