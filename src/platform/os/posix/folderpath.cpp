#include "platform/os/folderpath.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>

#include "platform/os/posix/utf8_p.h"

namespace davad::os {

namespace {

// The user, or root, who could take anything of the user's anyway.
bool isKeeper(uid_t uid) {
  return uid == geteuid() || uid == 0;
}

FolderOwner folderOwner(const struct stat& info, PathRole role) {
  const bool writableByOthers = (info.st_mode & (S_IWGRP | S_IWOTH)) != 0;
  if (role == PathRole::Own)
    return info.st_uid != geteuid() ? FolderOwner::Foreign
           : writableByOthers       ? FolderOwner::OpenToOthers
                                    : FolderOwner::Own;
  // Others may add entries to a sticky folder (as /tmp) but not rename or
  // remove what is not theirs.
  if (!isKeeper(info.st_uid))
    return FolderOwner::Foreign;
  return writableByOthers && (info.st_mode & S_ISVTX) == 0 ? FolderOwner::OpenToOthers : FolderOwner::Own;
}

}  // namespace

PathEntry inspectPathEntry(const std::wstring& path, PathRole role) {
  struct stat info {};
  if (lstat(utf8::fromWide(path).c_str(), &info) != 0) {
    // Below a file nothing stands, and nothing can be made either.
    const int error = errno;
    return {error == ENOENT || error == ENOTDIR ? EntryKind::Missing : EntryKind::Unreadable,
            FolderOwner::Unknown, static_cast<std::uint32_t>(error)};
  }
  // Only whoever may write the folder it lies in can replace a link.
  if (S_ISLNK(info.st_mode))
    return {EntryKind::Link, isKeeper(info.st_uid) ? FolderOwner::Own : FolderOwner::Foreign, 0};
  if (!S_ISDIR(info.st_mode))
    return {EntryKind::Other, FolderOwner::Unknown, 0};
  return {EntryKind::Folder, folderOwner(info, role), 0};
}

std::wstring resolvedPath(const std::wstring& path, std::uint32_t* error) {
  char resolved[PATH_MAX];
  if (!realpath(utf8::fromWide(path).c_str(), resolved)) {
    *error = static_cast<std::uint32_t>(errno);
    return {};
  }
  return utf8::toWide(resolved);
}

std::wstring absolutePath(const std::wstring& path, std::uint32_t* error) {
  if (!path.empty() && path[0] == L'/')
    return path;
  char current[PATH_MAX];
  if (!getcwd(current, sizeof current)) {
    *error = static_cast<std::uint32_t>(errno);
    return {};
  }
  return utf8::toWide(current) + L'/' + path;
}

std::wstring linkTarget(const std::wstring& path, std::uint32_t* error) {
  std::string target(PATH_MAX, '\0');
  const ssize_t length = readlink(utf8::fromWide(path).c_str(), target.data(), target.size());
  if (length <= 0) {
    *error = static_cast<std::uint32_t>(length < 0 ? errno : ENOENT);
    return {};
  }
  // A target as long as the buffer may have been cut; the system refuses such a path anyway.
  if (static_cast<std::size_t>(length) >= target.size()) {
    *error = ENAMETOOLONG;
    return {};
  }
  target.resize(static_cast<std::size_t>(length));
  return utf8::toWide(target);
}

std::wstring driveTarget(const std::wstring&, std::uint32_t* error) {
  *error = 0;  // no drives here
  return {};
}

}  // namespace davad::os
