#include "ui/theme/uistate.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

namespace davad::ui {

namespace {

bool holdsStreamedValue(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) && file.readAll().contains("@Variant(");
}

QString perUserPath() {
  return QSettings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("VodevUVO"),
                   QStringLiteral("ui"))
      .fileName();
}

QSettings* createStore() {
  const QString dataDir = qEnvironmentVariable("DAVAD_DATA_DIR");
  return openViewState(dataDir.isEmpty() ? perUserPath() : QDir(dataDir).filePath(QStringLiteral("ui.ini")))
      .release();
}

}  // namespace

std::unique_ptr<QSettings> openViewState(const QString& path) {
  if (holdsStreamedValue(path)) {
    const QString setAside = path + QStringLiteral(".bad");
    QFile::remove(setAside);
    if (!QFile::rename(path, setAside))
      QFile::remove(path);
  }
  return std::make_unique<QSettings>(path, QSettings::IniFormat);
}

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
