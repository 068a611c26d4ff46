#include "platform/os/lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/os/posix/utf8_p.h"

// An advisory lock (flock) on an open of the file: a second open, in this
// process or another, cannot take it while the first is open.
namespace davad::os {

namespace {

// A holder removes the name while it still holds the lock, so a start that
// opened the file before then finds another file at the name and tries again.
constexpr int kAttempts = 8;

// A file of several names may be another of the client's files. Judged only
// once its lock is taken: a file some live process holds is the running
// instance's, whatever names it was given since.
bool hasOtherNames(int fd) {
  struct stat info {};
  return fstat(fd, &info) != 0 || info.st_nlink > 1;
}

bool sameFile(const struct stat& one, const struct stat& other) {
  return one.st_dev == other.st_dev && one.st_ino == other.st_ino;
}

// Whether the error of a look at a lock's path says no lock file can be reached there.
bool unreachable(int error) {
  return error == ENOENT || error == ENOTDIR || error == EACCES || error == ELOOP || error == ENAMETOOLONG;
}

FileLock refused(int error) {
  if (error == ELOOP || error == EISDIR || error == ENXIO)
    return {LockState::NotAFile, 0, 0};
  const bool denied = error == EACCES || error == EPERM || error == EROFS;
  return {denied ? LockState::Denied : LockState::Failed, 0, static_cast<std::uint32_t>(error)};
}

}  // namespace

FileLock lockFile(const std::wstring& path) {
  const std::string name = utf8::fromWide(path);
  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    // Looked at before opening: opening a device may already act on it.
    struct stat entry {};
    if (lstat(name.c_str(), &entry) == 0 && !S_ISREG(entry.st_mode))
      return {LockState::NotAFile, 0, 0};
    const int fd =
        open(name.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0600);
    if (fd < 0)
      return refused(errno);
    // The name may have changed between the look and the open.
    struct stat opened {};
    if (fstat(fd, &opened) != 0 || !S_ISREG(opened.st_mode)) {
      close(fd);
      return {LockState::NotAFile, 0, 0};
    }
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
      const int error = errno;
      close(fd);
      if (error == EWOULDBLOCK)
        return {LockState::Held, 0, 0};
      return {LockState::Failed, 0, static_cast<std::uint32_t>(error)};
    }
    struct stat now {};
    if (lstat(name.c_str(), &now) != 0 || !sameFile(now, opened)) {
      close(fd);
      continue;
    }
    if (hasOtherNames(fd)) {
      close(fd);
      return {LockState::NotAFile, 0, 0};
    }
    return {LockState::Taken, static_cast<FileHandle>(fd) + 1, 0};
  }
  return {LockState::Failed, 0, static_cast<std::uint32_t>(EAGAIN)};
}

LockHolder lockHolder(const std::wstring& path) {
  const std::string name = utf8::fromWide(path);
  struct stat entry {};
  // Whatever else stands at the name, nobody holds it: a start sets it aside.
  // Nor where no file can stand (the path runs through a file, through links
  // in a loop or too many, or is too long a name) or where the user cannot
  // reach it (a folder on the way they may not enter): no instance of theirs
  // could have taken a lock there.
  if (lstat(name.c_str(), &entry) != 0)
    return unreachable(errno) ? LockHolder::Free : LockHolder::Unknown;
  if (!S_ISREG(entry.st_mode))
    return LockHolder::Free;
  const int fd = open(name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0)
    return errno == ENOENT ? LockHolder::Free : LockHolder::Unknown;
  // A shared lock is refused only while someone holds the exclusive one.
  LockHolder holder = LockHolder::Free;
  if (flock(fd, LOCK_SH | LOCK_NB) != 0)
    holder = errno == EWOULDBLOCK ? LockHolder::Held : LockHolder::Unknown;
  close(fd);
  return holder;
}

bool writeLockedFile(FileHandle handle, const std::string& bytes) {
  const int fd = static_cast<int>(handle - 1);
  if (ftruncate(fd, 0) != 0 || lseek(fd, 0, SEEK_SET) != 0)
    return false;
  return writeFile(handle, bytes.data(), static_cast<std::int64_t>(bytes.size())) == 0;
}

void unlockFile(FileHandle handle, const std::wstring& path) {
  if (handle == 0)
    return;
  const int fd = static_cast<int>(handle - 1);
  const std::string name = utf8::fromWide(path);
  struct stat held {};
  struct stat now {};
  if (fstat(fd, &held) == 0 && lstat(name.c_str(), &now) == 0 && sameFile(held, now))
    unlink(name.c_str());
  close(fd);
}

}  // namespace davad::os
