#pragma once

#include <QAbstractButton>
#include <QLabel>
#include <QString>
#include <QtTest>

#include "onlyone.h"
#include "ui/widgets/fitlabel.h"

namespace davad::test {

// What a widget shows: a fitted label's whole text, however it is elided or
// wrapped at its width.
template <typename T>
QString shownText(const T* widget) {
  if (const auto* fitted = qobject_cast<const ui::FitLabel*>(widget))
    return fitted->fullText();
  return widget->text();
}

// The one descendant of `root` of type T (a label or a button) showing
// exactly `text` (a fitted label: as its whole text); fails the running test (and returns nullptr) when there
// is none or more than one.
template <typename T>
T* findByText(const QObject* root, const QString& text) {
  return onlyOne<T>(
      root, [&text](const T* candidate) { return shownText(candidate) == text; },
      QStringLiteral("showing \"%1\"").arg(text));
}

// Whether some descendant of type T shows `text`.
template <typename T>
bool showsText(const QObject* root, const QString& text) {
  for (T* candidate : root->findChildren<T*>())
    if (shownText(candidate) == text)
      return true;
  return false;
}

}  // namespace davad::test
