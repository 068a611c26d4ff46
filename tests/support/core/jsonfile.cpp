#include "jsonfile.h"

#include <QFile>
#include <QJsonDocument>
#include <QtTest>

namespace davad::test {

QJsonObject readJsonFile(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? QJsonDocument::fromJson(file.readAll()).object() : QJsonObject();
}

void writeJsonFile(const QString& path, const QJsonObject& object) {
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
      file.write(QJsonDocument(object).toJson()) < 0)
    QTest::qFail(qPrintable(QStringLiteral("cannot write ") + path), __FILE__, __LINE__);
}

}  // namespace davad::test
