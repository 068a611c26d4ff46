#pragma once

#include <QJsonObject>
#include <QString>

namespace davad::test {

// The JSON object in a file; empty when it cannot be read.
QJsonObject readJsonFile(const QString& path);

// Writes `object` as the whole file; fails the running test when it cannot.
void writeJsonFile(const QString& path, const QJsonObject& object);

}  // namespace davad::test
