#include "firetimer.h"

#include <QTimer>
#include <QtTest>

namespace davad::test {

void fireTimer(const QObject& root, const QString& name, int expectedIntervalMs) {
  auto* timer = root.findChild<QTimer*>(name);
  if (!timer) {
    QTest::qFail(qPrintable(QStringLiteral("no timer named ") + name), __FILE__, __LINE__);
    return;
  }
  if (timer->interval() != expectedIntervalMs) {
    QTest::qFail(qPrintable(QStringLiteral("timer %1 runs %2 ms, expected %3 ms")
                                .arg(name)
                                .arg(timer->interval())
                                .arg(expectedIntervalMs)),
                 __FILE__, __LINE__);
    return;
  }
  QMetaObject::invokeMethod(timer, "timeout");
}

}  // namespace davad::test
