#include "platform/datadir.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include "platform/os/file.h"

namespace davad::platform {

namespace {

QString withSystemReason(const QString& reason, std::uint32_t error) {
  return error == 0 ? reason
                    : QStringLiteral("%1 (%2)").arg(reason, qt_error_string(static_cast<int>(error)));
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
  const QString clean = QDir::cleanPath(QFileInfo(dir).absoluteFilePath());
  const std::wstring native = QDir::toNativeSeparators(clean).toStdWString();
  if (!QFileInfo(clean).isDir()) {
    QDir().mkpath(QFileInfo(clean).path());
    const std::uint32_t error = os::createFolder(native);
    // Another start may have made it meanwhile; it is judged below.
    if (error != 0 && !QFileInfo(clean).isDir())
      return withSystemReason(QStringLiteral("папку не удалось создать"), error);
  }
  // Whoever else may change its entries could plant a lock or a pipe name
  // that a start trusts, or a store or configuration the client reads.
  const os::FolderCheck check = os::checkFolderOwner(native);
  switch (check.owner) {
    case os::FolderOwner::Own:
      return {};
    case os::FolderOwner::Foreign:
      return QStringLiteral("она принадлежит другому пользователю");
    case os::FolderOwner::OpenToOthers:
      return QStringLiteral(
          "в ней могут создавать, удалять и переименовывать файлы другие пользователи — "
          "закройте им доступ к ней");
    case os::FolderOwner::Unknown:
      break;
  }
  return withSystemReason(QStringLiteral("не удалось проверить, чья она"), check.error);
}

}  // namespace davad::platform
