#include "testmain.h"

#include <QDir>
#include <QFile>

namespace davad::test {

void prepareEnvironment() {
  const QString dir = qEnvironmentVariable("DAVAD_DATA_DIR");
  if (dir.isEmpty())
    return;
  QDir(dir).removeRecursively();
  QDir().mkpath(dir);
}

QByteArray readFixture(const QString& relativePath) {
  QFile file(QStringLiteral(DAVAD_TESTS_DIR "/") + relativePath);
  if (!file.open(QIODevice::ReadOnly)) {
    QTest::qFail(qPrintable(QStringLiteral("fixture missing: ") + relativePath), __FILE__, __LINE__);
    return {};
  }
  return file.readAll();
}

}  // namespace davad::test
