#include "platform/statestore_p.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include "platform/os/crash.h"

using namespace Qt::StringLiterals;

namespace davad::platform {

namespace {

QString g_stateDirOverride;

QString stateDirPath() {
  return g_stateDirOverride.isEmpty() ? dataDirPath() : g_stateDirOverride;
}

bool isSameFile(const QString& a, const QString& b) {
  return QDir::cleanPath(QFileInfo(a).absoluteFilePath()) == QDir::cleanPath(QFileInfo(b).absoluteFilePath());
}

// Earlier versions kept this state in the per-user settings file "state"; its
// keys move over once, on the first start that has no "state.ini" yet.
void takeOverOlderState(QSettings& store) {
  const QSettings older(QSettings::IniFormat, QSettings::UserScope, u"VodevUVO"_s, u"state"_s);
  if (isSameFile(older.fileName(), store.fileName()))
    return;
  for (const QString& key : older.allKeys())
    store.setValue(key, older.value(key));
}

QSettings* openStore() {
  const QString dir = stateDirPath();
  QDir().mkpath(dir);
  const QString path = QDir(dir).filePath(u"state.ini"_s);
  const bool fresh = !QFileInfo::exists(path);
  auto* store = new QSettings(path, QSettings::IniFormat);
  if (fresh && g_stateDirOverride.isEmpty() && !qEnvironmentVariableIsSet("DAVAD_DATA_DIR"))
    takeOverOlderState(*store);
  return store;
}

}  // namespace

QSettings& appSettings() {
  // Never destroyed: the crash handlers may still need it while the process ends.
  static QSettings* const store = openStore();
  return *store;
}

std::recursive_mutex& storeLock() {
  return os::stateLock();
}

void setStateDirOverride(const QString& dir) {
  g_stateDirOverride = dir;
}

QString dataDirPath() {
  const QString dir = qEnvironmentVariable("DAVAD_DATA_DIR");
  return dir.isEmpty() ? QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) : dir;
}

}  // namespace davad::platform
