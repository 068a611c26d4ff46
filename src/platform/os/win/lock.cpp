#include "platform/os/lock.h"

// clang-format off
#include <winsock2.h>
#include <windows.h>
// clang-format on

#include "platform/os/win/owneronly_p.h"

// An exclusive handle: others may open the file to read its owner's lines,
// but not to write, rename or delete it, until the handle is closed. An older
// build's lock file takes its file the same way, so each sees the other's.
namespace davad::os {

namespace {

constexpr DWORD kNotFileAttributes = FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT;

}  // namespace

FileLock lockFile(const std::wstring& path) {
  const DWORD attributes = GetFileAttributesW(path.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & kNotFileAttributes) != 0)
    return {LockState::NotAFile, 0, 0};
  OwnerOnlySecurity security(false);
  if (!security.attributes())
    return {LockState::Failed, 0, security.error()};
  // The reparse-point flag opens a link itself, should one appear meanwhile.
  const HANDLE handle =
      CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, security.attributes(),
                  OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    const DWORD error = GetLastError();
    if (error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION)
      return {LockState::Held, 0, 0};
    const bool denied = error == ERROR_ACCESS_DENIED || error == ERROR_WRITE_PROTECT;
    return {denied ? LockState::Denied : LockState::Failed, 0, error};
  }
  // A file of several names may be another of the client's files.
  BY_HANDLE_FILE_INFORMATION info{};
  if (GetFileType(handle) != FILE_TYPE_DISK || !GetFileInformationByHandle(handle, &info) ||
      (info.dwFileAttributes & kNotFileAttributes) != 0 || info.nNumberOfLinks > 1) {
    CloseHandle(handle);
    return {LockState::NotAFile, 0, 0};
  }
  return {LockState::Taken, reinterpret_cast<FileHandle>(handle), 0};
}

LockHolder lockHolder(const std::wstring& path) {
  // Whatever else stands at the name (a folder, a link), nobody holds it: a
  // start sets it aside. Opened as a file, a folder is only refused.
  const DWORD attributes = GetFileAttributesW(path.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & kNotFileAttributes) != 0)
    return LockHolder::Free;
  // Reading while refusing to share writing fails while the holder's
  // handle, which writes, is open.
  const HANDLE handle = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (handle != INVALID_HANDLE_VALUE) {
    CloseHandle(handle);
    return LockHolder::Free;
  }
  const DWORD error = GetLastError();
  if (error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION)
    return LockHolder::Held;
  // Nothing can hold a lock file that has no folder to lie in: a name on
  // its path is missing, or a file, which some file systems answer with
  // ERROR_DIRECTORY; the path runs through too many reparse points, or is
  // too long a name.
  const bool none = error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ||
                    error == ERROR_DIRECTORY || error == ERROR_CANT_RESOLVE_FILENAME ||
                    error == ERROR_FILENAME_EXCED_RANGE;
  return none ? LockHolder::Free : LockHolder::Unknown;
}

bool writeLockedFile(FileHandle handle, const std::string& bytes) {
  const HANDLE file = reinterpret_cast<HANDLE>(handle);
  LARGE_INTEGER start{};
  if (!SetFilePointerEx(file, start, nullptr, FILE_BEGIN) || !SetEndOfFile(file))
    return false;
  return writeFile(handle, bytes.data(), static_cast<std::int64_t>(bytes.size())) == 0;
}

void unlockFile(FileHandle handle, const std::wstring& path) {
  if (handle == 0)
    return;
  CloseHandle(reinterpret_cast<HANDLE>(handle));
  // A start that took the file since holds it without sharing deletion, so
  // this fails then and its lock stays whole.
  DeleteFileW(path.c_str());
}

}  // namespace davad::os
