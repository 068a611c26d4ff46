#include "testmain.h"

#include <QDir>
#include <QFile>

namespace davad::test {

namespace {

void emptyFolder(const char* variable) {
  const QString dir = qEnvironmentVariable(variable);
  if (dir.isEmpty())
    return;
  QDir(dir).removeRecursively();
  QDir().mkpath(dir);
}

}  // namespace

void prepareEnvironment() {
  emptyFolder("DAVAD_DATA_DIR");
  emptyFolder("DAVAD_SIM_ROOT");
  const QString pipe = qEnvironmentVariable("DAVAD_SERVICE_PIPE");
  if (!pipe.isEmpty())
    QFile::remove(pipe);
}

QString dataPath(const QString& name) {
  const QString dir = qEnvironmentVariable("DAVAD_DATA_DIR");
  if (dir.isEmpty())
    qFatal("DAVAD_DATA_DIR is not set: run the test through ctest");
  return dir + u'/' + name;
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
