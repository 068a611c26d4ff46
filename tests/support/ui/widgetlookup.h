#pragma once

#include <QObject>
#include <QString>
#include <QtTest>

namespace davad::test {

// The one descendant of `root` of type T with the given object name; fails
// the running test (and returns nullptr) when there is none or more than one.
template <typename T>
T* findNamed(const QObject* root, const QString& name) {
  const QList<T*> found = root->findChildren<T*>(name);
  if (found.size() != 1) {
    QTest::qFail(qPrintable(QStringLiteral("expected one %1 named \"%2\", found %3")
                                .arg(QString::fromLatin1(T::staticMetaObject.className()), name)
                                .arg(found.size())),
                 __FILE__, __LINE__);
    return nullptr;
  }
  return found.first();
}

}  // namespace davad::test
