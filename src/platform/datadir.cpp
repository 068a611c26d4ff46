#include "platform/datadir.h"

#include <QStandardPaths>

namespace davad::platform {

QString namedDataDirectory() {
  return qEnvironmentVariable("DAVAD_DATA_DIR");
}

QString dataDirectory() {
  const QString named = namedDataDirectory();
  return named.isEmpty() ? QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) : named;
}

}  // namespace davad::platform
