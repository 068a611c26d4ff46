#include "platform/datadir.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include <mutex>

#include "platform/os/folderpath.h"
#include "platform/settingsfile.h"
#include "platform/systemreason.h"
#include "platform/testhooks_p.h"

namespace davad::platform {

namespace {

// Why the data folder itself, or a link at its name, cannot be used.
QString folderReason(const os::PathAnswer& answer) {
  switch (answer.state) {
    case os::PathState::Ready:
      break;
    case os::PathState::Foreign:
      return answer.link ? QStringLiteral("на её месте ссылка другого пользователя")
                         : QStringLiteral("она принадлежит другому пользователю");
    case os::PathState::OpenToOthers:
      return answer.link ? QStringLiteral("на её месте ссылка, которую могут заменить другие пользователи")
                         : QStringLiteral(
                               "в ней могут создавать, удалять и переименовывать файлы другие пользователи — "
                               "закройте им доступ к ней");
    case os::PathState::NotAFolder:
      return QStringLiteral("на её месте лежит не папка");
    case os::PathState::Missing:
    case os::PathState::NotMade:
      return withSystemReason(QStringLiteral("папку не удалось создать"), answer.error);
    case os::PathState::Unchecked:
      return withSystemReason(answer.link ? QStringLiteral("не удалось проверить ссылку на её месте")
                                          : QStringLiteral("не удалось проверить, чья она"),
                              answer.error);
  }
  return {};
}

// Why an entry on the path to the data folder (or to where a link there
// leads) makes it unusable, naming the entry.
QString pathReason(const os::PathAnswer& answer) {
  const QString entry = QDir::toNativeSeparators(QString::fromStdWString(answer.entry));
  switch (answer.state) {
    case os::PathState::Ready:
      break;
    case os::PathState::Foreign:
      return (answer.link ? QStringLiteral("ссылка %1 принадлежит другому пользователю")
                          : QStringLiteral("папка %1 принадлежит другому пользователю"))
          .arg(entry);
    case os::PathState::OpenToOthers:
      return (answer.link
                  ? QStringLiteral("ссылку %1 могут заменить другие пользователи")
                  : QStringLiteral("папку %1 могут изменять другие пользователи — закройте им доступ к ней"))
          .arg(entry);
    case os::PathState::NotAFolder:
      return QStringLiteral("на месте папки %1 лежит не папка").arg(entry);
    case os::PathState::Missing:
    case os::PathState::NotMade:
      return withSystemReason(QStringLiteral("папку %1 не удалось создать").arg(entry), answer.error);
    case os::PathState::Unchecked:
      return withSystemReason((answer.link ? QStringLiteral("не удалось проверить ссылку %1")
                                           : QStringLiteral("не удалось проверить, чья папка %1"))
                                  .arg(entry),
                              answer.error);
  }
  return {};
}

// The folder the system names for the user's application data: the
// per-user location without the names Qt adds to it.
QString systemDataHome() {
  QString home = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
  for (const QString& name : {QCoreApplication::applicationName(), QCoreApplication::organizationName()}) {
    if (!name.isEmpty())
      home = QFileInfo(home).path();
  }
  return home;
}

QString configuredDataDirectory() {
  const QString named = namedDataDirectory();
  return named.isEmpty() ? QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) : named;
}

// This run's data folder once judged, and the folder it was judged from below.
struct RunFolder {
  QString folder;
  QString systemFolder;
};

std::mutex& runFolderLock() {
  static std::mutex lock;
  return lock;
}

RunFolder& runFolder() {
  static RunFolder run;
  return run;
}

// The per-user settings folder once judged.
QString& settingsFolder() {
  static QString folder;
  return folder;
}

// Where the toolkit places the per-user settings files.
QString toolkitSettingsFolder() {
  return QFileInfo(perUserSettingsPath(QStringLiteral("ui"))).path();
}

QString prepared(const QString& dir, const QString& systemFolder, QString* judged) {
  const std::wstring native = QDir::toNativeSeparators(dir).toStdWString();
  // Whoever else may change its entries could plant a lock or a pipe name
  // that a start trusts, or a store or configuration the client reads; whoever
  // may replace it or a folder above it could put a folder of theirs there.
  const os::PathAnswer answer =
      os::prepareFolderPath(native, QDir::toNativeSeparators(systemFolder).toStdWString());
  if (answer.state == os::PathState::Ready) {
    if (judged)
      *judged = QDir::fromNativeSeparators(QString::fromStdWString(answer.folder));
    return {};
  }
  // Named as written, without a trailing separator.
  const std::wstring written = QDir::toNativeSeparators(QFileInfo(dir).absoluteFilePath()).toStdWString();
  return answer.entry == written ? folderReason(answer) : pathReason(answer);
}

}  // namespace

QString namedDataDirectory() {
  return qEnvironmentVariable("DAVAD_DATA_DIR");
}

QString dataDirectory() {
  {
    const std::lock_guard guard(runFolderLock());
    if (!runFolder().folder.isEmpty())
      return runFolder().folder;
  }
  return configuredDataDirectory();
}

QString prepareDataDirectory() {
  RunFolder run;
  {
    const std::lock_guard guard(runFolderLock());
    run = runFolder();
  }
  if (run.folder.isEmpty())
    run = {configuredDataDirectory(), namedDataDirectory().isEmpty() ? systemDataHome() : QString()};
  QString judged;
  const QString reason = prepared(run.folder, run.systemFolder, &judged);
  if (!reason.isEmpty())
    return reason;
  const std::lock_guard guard(runFolderLock());
  // Judged again from below the folder that holds it, which the walk accepted before.
  runFolder() = {judged, run.systemFolder.isEmpty() ? QString() : QFileInfo(judged).path()};
  return {};
}

QString prepareDataFolder(const QString& dir, QString* judged) {
  return prepared(dir, {}, judged);
}

QString perUserSettingsFolder() {
  {
    const std::lock_guard guard(runFolderLock());
    if (!settingsFolder().isEmpty())
      return settingsFolder();
  }
  return toolkitSettingsFolder();
}

QString preparePerUserSettingsFolder() {
  const QString folder = toolkitSettingsFolder();
  QString judged;
  // The folder of the organisation's name in the system's.
  const QString reason = prepared(folder, QFileInfo(folder).path(), &judged);
  if (reason.isEmpty()) {
    const std::lock_guard guard(runFolderLock());
    settingsFolder() = judged;
  }
  return reason;
}

void testhooks::forgetDataDirectory() {
  const std::lock_guard guard(runFolderLock());
  runFolder() = {};
  settingsFolder().clear();
}

}  // namespace davad::platform
