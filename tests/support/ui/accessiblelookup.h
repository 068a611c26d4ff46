#pragma once

#include <QList>
#include <QString>
#include <QWidget>
#include <QtTest>

namespace davad::test {

// The one descendant of `root` of type T with this accessible name, as a
// screen reader would find it; fails the running test (and returns nullptr)
// when there is none or more than one.
template <typename T>
T* findAccessible(const QWidget* root, const QString& name) {
  QList<T*> found;
  for (T* widget : root->findChildren<T*>())
    if (widget->accessibleName() == name)
      found.append(widget);
  if (found.size() != 1) {
    QTest::qFail(qPrintable(QStringLiteral("expected one %1 with the accessible name \"%2\", found %3")
                                .arg(QString::fromLatin1(T::staticMetaObject.className()), name)
                                .arg(found.size())),
                 __FILE__, __LINE__);
    return nullptr;
  }
  return found.first();
}

}  // namespace davad::test
