#include "platform/persistentstate.h"

#include "platform/statestore_p.h"

namespace davad::platform {

QVariant persistentValue(const QString& key) {
  return appSettings().value(key);
}

void setPersistentValue(const QString& key, const QVariant& value) {
  QSettings& store = appSettings();
  store.setValue(key, value);
  store.sync();
}

}  // namespace davad::platform
