#include "platform/datadir.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include "platform/os/folderpath.h"
#include "platform/systemreason.h"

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
      return withSystemReason(QStringLiteral("не удалось проверить, чья она"), answer.error);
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
      return withSystemReason(QStringLiteral("не удалось проверить, чья папка %1").arg(entry), answer.error);
  }
  return {};
}

}  // namespace

QString namedDataDirectory() {
  return qEnvironmentVariable("DAVAD_DATA_DIR");
}

QString dataDirectory() {
  const QString named = namedDataDirectory();
  return named.isEmpty() ? QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) : named;
}

QString prepareDataFolder(const QString& dir) {
  // Without a trailing separator, which would make the parent the folder itself.
  const std::wstring native =
      QDir::toNativeSeparators(QDir::cleanPath(QFileInfo(dir).absoluteFilePath())).toStdWString();
  // Whoever else may change its entries could plant a lock or a pipe name
  // that a start trusts, or a store or configuration the client reads; whoever
  // may replace it or a folder above it could put a folder of theirs there.
  const os::PathAnswer answer = os::prepareFolderPath(native);
  if (answer.state == os::PathState::Ready)
    return {};
  return answer.entry == native ? folderReason(answer) : pathReason(answer);
}

}  // namespace davad::platform
