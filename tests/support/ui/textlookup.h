#pragma once

#include <QAbstractButton>
#include <QLabel>
#include <QString>
#include <QtTest>

#include "onlyone.h"

namespace davad::test {

// The one descendant of `root` of type T (a label or a button) showing
// exactly `text`; fails the running test (and returns nullptr) when there is
// none or more than one.
template <typename T>
T* findByText(const QObject* root, const QString& text) {
  return onlyOne<T>(
      root, [&text](const T* candidate) { return candidate->text() == text; },
      QStringLiteral("showing \"%1\"").arg(text));
}

// Whether some descendant of type T shows `text`.
template <typename T>
bool showsText(const QObject* root, const QString& text) {
  for (T* candidate : root->findChildren<T*>())
    if (candidate->text() == text)
      return true;
  return false;
}

}  // namespace davad::test
