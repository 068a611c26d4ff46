#pragma once

#include <QObject>
#include <QString>

namespace davad::test {

// Finds the timer named `name` below `root`, checks it is set to
// `expectedIntervalMs` and fires it now, instead of waiting for it. Fails the
// running test when there is no such timer or its interval differs.
void fireTimer(const QObject& root, const QString& name, int expectedIntervalMs);

}  // namespace davad::test
