#include "platform/direntry.h"

#include <QDir>
#include <QFileInfo>
#include <optional>

#include "platform/os/file.h"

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

// Why the folder `path` is not one of the user's own, or nothing.
std::optional<OwnFolder::Block> ownerBlock(const QString& path) {
  switch (os::checkFolderOwner(nativePath(path)).owner) {
    case os::FolderOwner::Own:
      return std::nullopt;
    case os::FolderOwner::Foreign:
      return OwnFolder::Foreign;
    case os::FolderOwner::OpenToOthers:
      return OwnFolder::OpenToOthers;
    case os::FolderOwner::Unknown:
      break;
  }
  return OwnFolder::Unchecked;
}

OwnFolder ownFolder(const QString& base, const QString& path, bool make) {
  const QString relative = QDir(base).relativeFilePath(QFileInfo(path).absoluteFilePath());
  // A folder outside `base` is nobody's to check; it blocks like a link.
  if (relative.isEmpty() || relative == u"." || relative.startsWith(u"..") || QDir::isAbsolutePath(relative))
    return {OwnFolder::Blocked, path};
  QString current = QFileInfo(base).absoluteFilePath();
  for (const QString& part : relative.split(u'/', Qt::SkipEmptyParts)) {
    current = QDir(current).filePath(part);
    const QFileInfo entry(current);
    if (!isFolder(entry)) {
      if (isPresent(entry))
        return {OwnFolder::Blocked, current};
      if (!make)
        return {OwnFolder::Missing, current};
      // The folder is the user's from its creation, whatever the data folder
      // passes down. Nothing is made through a link planted meanwhile; a
      // folder made meanwhile is judged like any other.
      if (os::createFolder(nativePath(current)) != 0 && !isFolder(QFileInfo(current)))
        return {isPresent(QFileInfo(current)) ? OwnFolder::Blocked : OwnFolder::NotMade, current};
    }
    // Another user's folder, or one others may change, could be emptied,
    // renamed or filled with entries of theirs while the client uses it.
    if (const std::optional<OwnFolder::Block> block = ownerBlock(current))
      return {OwnFolder::Blocked, current, *block};
  }
  return {OwnFolder::Ready, {}};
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
      return QStringLiteral("не удалось проверить, чья папка %1 — удалите или переименуйте её").arg(entry);
  }
  return QStringLiteral("на месте папки %1 лежит файл или ссылка — удалите или переименуйте его").arg(entry);
}

}  // namespace davad::platform
