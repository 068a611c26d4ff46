#include "testmain.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <utility>

namespace davad::test {

namespace {

// A test run by hand has none of the variables the registration sets; left
// empty, the data folder would be the current folder and the client's own
// folders and service would be the user's. They point into one temporary
// folder of the run instead, removed when the program ends. Only the first
// call assigns: a test may unset a variable on purpose later.
void assignMissingVariables() {
  static bool assigned = false;
  if (std::exchange(assigned, true))
    return;
  const std::pair<const char*, const char*> variables[] = {
      {"DAVAD_DATA_DIR", "data"}, {"DAVAD_SIM_ROOT", "sim"}, {"DAVAD_SERVICE_PIPE", "service.sock"}};
  for (const auto& [variable, name] : variables) {
    if (!qEnvironmentVariableIsEmpty(variable))
      continue;
    static QTemporaryDir run(QDir::tempPath() + QStringLiteral("/davad-test-XXXXXX"));
    if (!run.isValid())
      qFatal("%s is not set and no temporary folder can stand in for it", variable);
    qputenv(variable, QFile::encodeName(run.filePath(QString::fromLatin1(name))));
  }
}

void emptyFolder(const char* variable) {
  const QString dir = qEnvironmentVariable(variable);
  if (dir.isEmpty())
    return;
  QDir(dir).removeRecursively();
  QDir().mkpath(dir);
  // The client keeps its state in folders of the user's alone.
  QFile::setPermissions(dir, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

}  // namespace

QString assignedPath(const char* variable) {
  const QString path = qEnvironmentVariable(variable);
  if (path.isEmpty())
    qFatal("%s is empty: a test may not fall back to the current folder", variable);
  return path;
}

void prepareEnvironment() {
  assignMissingVariables();
  emptyFolder("DAVAD_DATA_DIR");
  emptyFolder("DAVAD_SIM_ROOT");
  const QString pipe = qEnvironmentVariable("DAVAD_SERVICE_PIPE");
  if (!pipe.isEmpty())
    QFile::remove(pipe);
}

QString dataPath(const QString& name) {
  return assignedPath("DAVAD_DATA_DIR") + u'/' + name;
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
