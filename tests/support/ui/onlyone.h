#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QtTest>

namespace davad::test {

// The one descendant of `root` of type T that `matches`; fails the running
// test (and returns nullptr) when there is none or more than one, saying
// "expected one <class> <what>, found <count>".
template <typename T, typename Match>
T* onlyOne(const QObject* root, Match matches, const QString& what) {
  QList<T*> found;
  for (T* candidate : root->findChildren<T*>())
    if (matches(candidate))
      found.append(candidate);
  if (found.size() != 1) {
    QTest::qFail(qPrintable(QStringLiteral("expected one %1 %2, found %3")
                                .arg(QString::fromLatin1(T::staticMetaObject.className()), what)
                                .arg(found.size())),
                 __FILE__, __LINE__);
    return nullptr;
  }
  return found.first();
}

}  // namespace davad::test
