#include "app/datadir.h"

#include <QStandardPaths>

namespace davad {

QString dataDirectory() {
  const QString fromEnvironment = qEnvironmentVariable("DAVAD_DATA_DIR");
  if (!fromEnvironment.isEmpty())
    return fromEnvironment;
  return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
}

}  // namespace davad
