#include "ui/theme/uistate.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <filesystem>
#include <system_error>

#include "ui/theme/viewstateformat.h"

namespace davad::ui {

namespace {

// Absent, or a regular file of bounded size that reads as plain values. A
// pipe would block the start, a link to a device would be read for ever.
bool readable(const QString& path) {
  const QFileInfo info(path);
  if (!info.exists() && !info.isSymLink())
    return true;
  QFile file(path);
  if (!info.isFile() || !file.open(QIODevice::ReadOnly))
    return false;
  const std::optional<QByteArray> text = readAtMost(file, kViewStateMaxBytes);
  QSettings::SettingsMap values;
  return text && parseViewState(*text, values);
}

// Moves the entry itself aside, never its content (QFile::rename may copy,
// which reads a pipe or a device without end); removes it when it cannot move.
void setAside(const QString& path) {
  const std::filesystem::path from(path.toStdU16String());
  const std::filesystem::path to((path + QStringLiteral(".bad")).toStdU16String());
  std::error_code error;
  std::filesystem::remove(to, error);
  std::filesystem::rename(from, to, error);
  if (error)
    std::filesystem::remove(from, error);
}

// The per-user INI file's name. A settings object opens its files as it is
// made, this one and the fallbacks beside it, so the name comes from one of a
// format whose files do not exist (the toolkit places all formats alike).
QString perUserPath() {
  static const QSettings::Format probe = QSettings::registerFormat(
      QStringLiteral("path-probe"), [](QIODevice&, QSettings::SettingsMap&) { return false; },
      [](QIODevice&, const QSettings::SettingsMap&) { return false; });
  const QString probed =
      QSettings(probe, QSettings::UserScope, QStringLiteral("VodevUVO"), QStringLiteral("ui")).fileName();
  return probed.chopped(QStringLiteral("path-probe").size()) + QStringLiteral("ini");
}

QSettings* createStore() {
  const QString dataDir = qEnvironmentVariable("DAVAD_DATA_DIR");
  return openViewState(dataDir.isEmpty() ? perUserPath() : QDir(dataDir).filePath(QStringLiteral("ui.ini")))
      .release();
}

}  // namespace

std::unique_ptr<QSettings> openViewState(const QString& path) {
  if (!readable(path))
    setAside(path);
  return std::make_unique<QSettings>(path, viewStateFormat());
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
