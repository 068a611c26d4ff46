#pragma once

#include <QJsonObject>
#include <QString>

namespace davad::test {

// The JSON object in a file; empty when it cannot be read.
QJsonObject readJsonFile(const QString& path);

// Whether a process still runs: gone, or only a zombie waiting for its parent, is not alive.
bool isProcessAlive(qint64 pid);

}  // namespace davad::test
