#include "platform/direntry.h"

#include <QDir>
#include <QFileInfo>
#include <vector>

#include "platform/os/file.h"
#include "platform/os/folderpath.h"
#include "platform/systemreason.h"

namespace davad::platform {

namespace {

std::wstring nativePath(const QString& path) {
  return QDir::toNativeSeparators(path).toStdWString();
}

bool isLink(const QFileInfo& entry) {
  return entry.isSymLink() || entry.isJunction();
}

bool isFolder(const QFileInfo& entry) {
  return entry.isDir() && !isLink(entry);
}

bool isPresent(const QFileInfo& entry) {
  return entry.exists() || isLink(entry);
}

OwnFolder ownFolder(const QString& base, const QString& path, bool make) {
  const QString relative = QDir(base).relativeFilePath(QFileInfo(path).absoluteFilePath());
  // A folder outside `base` is nobody's to check; it blocks like a link.
  if (relative.isEmpty() || relative == u"." || relative.startsWith(u"..") || QDir::isAbsolutePath(relative))
    return {OwnFolder::Blocked, path};
  std::vector<std::wstring> parts;
  for (const QString& part : relative.split(u'/', Qt::SkipEmptyParts))
    parts.push_back(part.toStdWString());
  // Another user's folder, or one others may change, could be emptied,
  // renamed or filled with entries of theirs while the client uses it; a
  // link there would lead the client's writes elsewhere.
  const os::PathAnswer answer =
      os::ownFolderBelow(nativePath(QFileInfo(base).absoluteFilePath()), parts, make);
  const QString entry = QDir::fromNativeSeparators(QString::fromStdWString(answer.entry));
  switch (answer.state) {
    case os::PathState::Ready:
      return {OwnFolder::Ready, {}};
    case os::PathState::Missing:
      return {OwnFolder::Missing, entry};
    case os::PathState::NotMade:
      return {OwnFolder::NotMade, entry, OwnFolder::NotAFolder, answer.error};
    case os::PathState::NotAFolder:
      return {OwnFolder::Blocked, entry};
    case os::PathState::Foreign:
      return {OwnFolder::Blocked, entry, OwnFolder::Foreign};
    case os::PathState::OpenToOthers:
      return {OwnFolder::Blocked, entry, OwnFolder::OpenToOthers};
    case os::PathState::Unchecked:
      break;
  }
  return {OwnFolder::Blocked, entry, OwnFolder::Unchecked, answer.error};
}

}  // namespace

bool entryPresent(const QString& path) {
  return isPresent(QFileInfo(path));
}

bool isLinkEntry(const QString& path) {
  return isLink(QFileInfo(path));
}

bool isRealFolder(const QString& path) {
  return isFolder(QFileInfo(path));
}

bool removeEntry(const QString& path) {
  const QFileInfo entry(path);
  if (!isPresent(entry))
    return true;
  if (isFolder(entry))
    return false;
  return os::removeEntry(nativePath(path)) == 0;
}

bool removeTree(const QString& path) {
  const QFileInfo top(path);
  if (!isFolder(top))
    return removeEntry(path);
  const QFileInfoList entries =
      QDir(path).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
  bool removed = true;
  for (const QFileInfo& entry : entries)
    removed = removeTree(entry.absoluteFilePath()) && removed;
  return removed && QDir().rmdir(path);
}

bool moveEntry(const QString& from, const QString& to) {
  return os::renameEntry(nativePath(from), nativePath(to)) == 0;
}

OwnFolder inspectOwnFolder(const QString& base, const QString& path) {
  return ownFolder(base, path, false);
}

OwnFolder makeOwnFolder(const QString& base, const QString& path) {
  return ownFolder(base, path, true);
}

QString blockedFolderText(const OwnFolder& folder) {
  const QString entry = QDir::toNativeSeparators(folder.entry);
  switch (folder.block) {
    case OwnFolder::NotAFolder:
      break;
    case OwnFolder::Foreign:
      return QStringLiteral("папка %1 принадлежит другому пользователю — удалите или переименуйте её")
          .arg(entry);
    case OwnFolder::OpenToOthers:
      return QStringLiteral(
                 "в папке %1 могут создавать, удалять и переименовывать файлы другие пользователи — "
                 "удалите или переименуйте её")
          .arg(entry);
    case OwnFolder::Unchecked:
      return withSystemReason(QStringLiteral("не удалось проверить, чья папка %1").arg(entry), folder.error) +
             QStringLiteral(" — удалите или переименуйте её");
  }
  return QStringLiteral("на месте папки %1 лежит файл или ссылка — удалите или переименуйте его").arg(entry);
}

}  // namespace davad::platform
