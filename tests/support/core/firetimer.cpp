#include "firetimer.h"

#include <QTimer>
#include <QtTest>

namespace davad::test {

QTimer* namedTimer(const QObject& root, const QString& name) {
  auto* timer = root.findChild<QTimer*>(name);
  if (!timer)
    QTest::qFail(qPrintable(QStringLiteral("no timer named ") + name), __FILE__, __LINE__);
  return timer;
}

void fireTimer(const QObject& root, const QString& name, int expectedIntervalMs) {
  QTimer* timer = namedTimer(root, name);
  if (!timer)
    return;
  if (timer->interval() != expectedIntervalMs) {
    QTest::qFail(qPrintable(QStringLiteral("timer %1 runs %2 ms, expected %3 ms")
                                .arg(name)
                                .arg(timer->interval())
                                .arg(expectedIntervalMs)),
                 __FILE__, __LINE__);
    return;
  }
  if (timer->isSingleShot())
    timer->stop();
  QMetaObject::invokeMethod(timer, "timeout");
}

}  // namespace davad::test
