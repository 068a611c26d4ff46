#include "platform/persistentstate.h"

#include "platform/statestore_p.h"

namespace davad::platform {

QVariant persistentValue(const QString& key) {
  const std::lock_guard guard(storeLock());
  return appSettings().value(key);
}

void setPersistentValue(const QString& key, const QVariant& value) {
  const std::lock_guard guard(storeLock());
  SettingsFile& store = appSettings();
  store.setValue(key, value);
  store.sync();
}

}  // namespace davad::platform
