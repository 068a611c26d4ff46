#include "ui/theme/uistate.h"

#include <QCoreApplication>
#include <QDir>

namespace davad::ui {

namespace {

QSettings* createStore() {
  const QString dataDir = qEnvironmentVariable("DAVAD_DATA_DIR");
  if (!dataDir.isEmpty())
    return new QSettings(QDir(dataDir).filePath(QStringLiteral("ui.ini")), QSettings::IniFormat);
  return new QSettings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("VodevUVO"),
                       QStringLiteral("ui"));
}

}  // namespace

QSettings* uiState() {
  // QSettings writes back only on a later event-loop turn or in its destructor;
  // this one is never destroyed, so changes made while quitting need the flush.
  static QSettings* const store = createStore();
  static bool hooked = false;
  if (!hooked) {
    if (QCoreApplication* app = QCoreApplication::instance()) {
      QObject::connect(app, &QCoreApplication::aboutToQuit, app, [] { store->sync(); });
      hooked = true;
    }
  }
  return store;
}

}  // namespace davad::ui
