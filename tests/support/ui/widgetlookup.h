#pragma once

#include <QObject>
#include <QString>

#include "onlyone.h"

namespace davad::test {

// The one descendant of `root` of type T with the given object name; fails
// the running test (and returns nullptr) when there is none or more than one.
template <typename T>
T* findNamed(const QObject* root, const QString& name) {
  return onlyOne<T>(
      root, [&name](const T* candidate) { return candidate->objectName() == name; },
      QStringLiteral("named \"%1\"").arg(name));
}

}  // namespace davad::test
