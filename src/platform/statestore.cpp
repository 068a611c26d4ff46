#include "platform/statestore_p.h"

#include <QDir>
#include <QFileInfo>

#include "model/datafolder.h"
#include "platform/datadir.h"
#include "platform/os/crash.h"
#include "platform/persistentstate.h"

using namespace Qt::StringLiterals;

namespace davad::platform {

namespace {

QString g_stateDirOverride;
QList<UnreadableState> g_unreadable;

QString stateDirPath() {
  return g_stateDirOverride.isEmpty() ? dataDirectory() : g_stateDirOverride;
}

bool isSameFile(const QString& a, const QString& b) {
  return QDir::cleanPath(QFileInfo(a).absoluteFilePath()) == QDir::cleanPath(QFileInfo(b).absoluteFilePath());
}

void noteIfUnreadable(const SettingsFile& file) {
  if (file.wasUnreadable())
    g_unreadable.append({file.fileName(), file.setAsideAs()});
}

// Earlier versions kept this state in the per-user settings file "state"; its
// keys move over once, on the first start that has no "state.ini" yet.
void takeOverOlderState(SettingsFile& store) {
  const QString olderPath = perUserSettingsPath(u"state"_s);
  if (isSameFile(olderPath, store.fileName()))
    return;
  const SettingsFile older(olderPath);
  noteIfUnreadable(older);
  for (const QString& key : older.keys())
    store.setValue(key, older.value(key));
}

SettingsFile* openStore() {
  // Its callers refuse a folder that is not the user's before they reach it.
  if (g_stateDirOverride.isEmpty())
    prepareDataDirectory();
  else
    prepareDataFolder(g_stateDirOverride);
  const QString dir = stateDirPath();
  const QString path = QDir(dir).filePath(datafolder::kPlatformState);
  const bool fresh = !QFileInfo::exists(path);
  auto* store = new SettingsFile(path);
  noteIfUnreadable(*store);
  if (fresh && g_stateDirOverride.isEmpty() && !qEnvironmentVariableIsSet("DAVAD_DATA_DIR"))
    takeOverOlderState(*store);
  return store;
}

}  // namespace

SettingsFile& appSettings() {
  // Never destroyed: the crash handlers may still need it while the process ends.
  static SettingsFile* const store = openStore();
  return *store;
}

QList<UnreadableState> unreadableState() {
  const std::lock_guard guard(storeLock());
  appSettings();
  return g_unreadable;
}

std::recursive_mutex& storeLock() {
  return os::stateLock();
}

void setStateDirOverride(const QString& dir) {
  g_stateDirOverride = dir;
}

}  // namespace davad::platform
