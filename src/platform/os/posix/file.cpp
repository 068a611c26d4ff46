#include "platform/os/file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <vector>

#include "platform/os/posix/spawn_p.h"
#include "platform/os/posix/utf8_p.h"
#include "platform/os/sim.h"

// The stand-in: a held file carries a shared advisory lock (flock), which a
// writer that asks for an exclusive one sees. "open" runs the file with the
// shell, as Windows runs a program without an execute permission, and waits
// for it, so what it saw of its own file is settled when the call returns;
// the installers of the tests end at once. A non-zero exit stands for a start
// the system refused with that code, and the flag "uac-decline" declines the
// elevation prompt an installer would raise.
namespace davad::os {

namespace {

constexpr std::uint32_t kErrorCancelled = 1223;

}  // namespace

HeldFile openSharedRead(const std::wstring& path) {
  const OpenedFile file = openRegularRead(path);
  if (file.handle == 0)
    return {0, file.error};
  if (flock(static_cast<int>(file.handle - 1), LOCK_SH | LOCK_NB) != 0) {
    const int error = errno;
    closeFile(file.handle);
    return {0, static_cast<std::uint32_t>(error)};
  }
  return {file.handle, 0};
}

OpenedFile openRegularRead(const std::wstring& path) {
  // Not blocking: opening a pipe for reading would otherwise wait for a writer.
  const int fd = open(utf8::fromWide(path).c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0)
    return {0, 0, static_cast<std::uint32_t>(errno)};
  struct stat info {};
  const int error = fstat(fd, &info) != 0 ? errno : S_ISREG(info.st_mode) ? 0 : EINVAL;
  if (error != 0) {
    close(fd);
    return {0, 0, static_cast<std::uint32_t>(error)};
  }
  return {static_cast<FileHandle>(fd) + 1, static_cast<std::uint64_t>(info.st_size), 0};
}

std::int64_t readFile(FileHandle handle, char* into, std::int64_t length) {
  std::int64_t done = 0;
  while (done < length) {
    const ssize_t got =
        read(static_cast<int>(handle - 1), into + done, static_cast<std::size_t>(length - done));
    if (got == 0)
      break;
    if (got < 0) {
      if (errno == EINTR)
        continue;
      return -1;
    }
    done += got;
  }
  return done;
}

OpenedFile createNewFile(const std::wstring& path) {
  const int fd = open(utf8::fromWide(path).c_str(),
                      O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY, 0600);
  if (fd < 0)
    return {0, 0, static_cast<std::uint32_t>(errno)};
  return {static_cast<FileHandle>(fd) + 1, 0, 0};
}

std::uint32_t createFolder(const std::wstring& path) {
  return mkdir(utf8::fromWide(path).c_str(), 0700) == 0 ? 0 : static_cast<std::uint32_t>(errno);
}

std::uint32_t writeFile(FileHandle handle, const char* from, std::int64_t length) {
  std::int64_t done = 0;
  while (done < length) {
    const ssize_t put =
        write(static_cast<int>(handle - 1), from + done, static_cast<std::size_t>(length - done));
    if (put < 0) {
      if (errno == EINTR)
        continue;
      return static_cast<std::uint32_t>(errno);
    }
    done += put;
  }
  return 0;
}

std::uint32_t syncFile(FileHandle handle) {
  return fsync(static_cast<int>(handle - 1)) == 0 ? 0 : static_cast<std::uint32_t>(errno);
}

std::uint32_t removeEntry(const std::wstring& path) {
  // unlink never follows a link and refuses a folder.
  return unlink(utf8::fromWide(path).c_str()) == 0 ? 0 : static_cast<std::uint32_t>(errno);
}

std::uint32_t renameEntry(const std::wstring& from, const std::wstring& to) {
  return std::rename(utf8::fromWide(from).c_str(), utf8::fromWide(to).c_str()) == 0
             ? 0
             : static_cast<std::uint32_t>(errno);
}

void closeFile(FileHandle handle) {
  if (handle != 0)
    close(static_cast<int>(handle - 1));
}

ShellStart shellOpen(const std::wstring& file, const std::wstring& parameters) {
  if (sim::flag("uac-decline"))
    return {false, kErrorCancelled};
  pid_t pid = 0;
  if (const int error = posix::spawnWithWords({"/bin/sh", utf8::fromWide(file)}, parameters, &pid);
      error != 0)
    return {false, static_cast<std::uint32_t>(error)};
  int status = 0;
  if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status))
    return {false, static_cast<std::uint32_t>(ECHILD)};
  if (WEXITSTATUS(status) != 0)
    return {false, static_cast<std::uint32_t>(WEXITSTATUS(status))};
  return {true, 0};
}

}  // namespace davad::os
