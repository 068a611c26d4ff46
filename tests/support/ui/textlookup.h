#pragma once

#include <QAbstractButton>
#include <QLabel>
#include <QString>
#include <QtTest>

namespace davad::test {

// The one descendant of `root` of type T (a label or a button) showing
// exactly `text`; fails the running test (and returns nullptr) when there is
// none or more than one.
template <typename T>
T* findByText(const QObject* root, const QString& text) {
  T* match = nullptr;
  int count = 0;
  for (T* candidate : root->findChildren<T*>()) {
    if (candidate->text() == text) {
      match = candidate;
      ++count;
    }
  }
  if (count != 1) {
    QTest::qFail(qPrintable(QStringLiteral("expected one %1 showing \"%2\", found %3")
                                .arg(QString::fromLatin1(T::staticMetaObject.className()), text)
                                .arg(count)),
                 __FILE__, __LINE__);
    return nullptr;
  }
  return match;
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
