#pragma once

#include <QObject>
#include <QString>

class QTimer;

namespace davad::test {

// The timer named `name` below `root`; fails the running test when there is none.
QTimer* namedTimer(const QObject& root, const QString& name);

// Finds the timer named `name` below `root`, checks it is set to
// `expectedIntervalMs` and fires it now, instead of waiting for it; a
// single-shot timer is stopped first, as when it runs out. Fails the running
// test when there is no such timer or its interval differs.
void fireTimer(const QObject& root, const QString& name, int expectedIntervalMs);

}  // namespace davad::test
