#include "platform/os/file.h"

// clang-format off
#include <winsock2.h>
#include <windows.h>
#include <shellapi.h>
// clang-format on

#include <algorithm>

#include "platform/os/win/owneronly_p.h"

namespace davad::os {

HeldFile openSharedRead(const std::wstring& path) {
  const HANDLE handle = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE)
    return {0, GetLastError()};
  if (GetFileType(handle) != FILE_TYPE_DISK) {
    CloseHandle(handle);
    return {0, ERROR_BAD_FILE_TYPE};
  }
  return {reinterpret_cast<FileHandle>(handle), 0};
}

OpenedFile openRegularRead(const std::wstring& path) {
  const HANDLE handle =
      CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE)
    return {0, 0, GetLastError()};
  // A pipe or a device has another type; a folder does not open without
  // backup semantics, but its attribute is checked all the same.
  BY_HANDLE_FILE_INFORMATION info{};
  LARGE_INTEGER size{};
  if (GetFileType(handle) != FILE_TYPE_DISK || !GetFileInformationByHandle(handle, &info) ||
      (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0 || !GetFileSizeEx(handle, &size)) {
    CloseHandle(handle);
    return {0, 0, ERROR_BAD_FILE_TYPE};
  }
  return {reinterpret_cast<FileHandle>(handle), static_cast<std::uint64_t>(size.QuadPart), 0};
}

std::int64_t readFile(FileHandle handle, char* into, std::int64_t length) {
  std::int64_t done = 0;
  while (done < length) {
    const DWORD chunk = static_cast<DWORD>(std::min<std::int64_t>(length - done, 1 << 30));
    DWORD got = 0;
    if (!ReadFile(reinterpret_cast<HANDLE>(handle), into + done, chunk, &got, nullptr))
      return -1;
    if (got == 0)
      break;
    done += got;
  }
  return done;
}

OpenedFile createNewFile(const std::wstring& path) {
  OwnerOnlySecurity security(false);
  if (!security.attributes())
    return {0, 0, security.error()};
  // CREATE_NEW fails on any existing entry, a link included.
  const HANDLE handle = CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, security.attributes(),
                                    CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE)
    return {0, 0, GetLastError()};
  return {reinterpret_cast<FileHandle>(handle), 0, 0};
}

std::uint32_t createFolder(const std::wstring& path) {
  OwnerOnlySecurity security(true);
  if (!security.attributes())
    return security.error();
  // Fails on any existing entry; a link there is not followed.
  return CreateDirectoryW(path.c_str(), security.attributes()) ? 0 : GetLastError();
}

std::uint32_t writeFile(FileHandle handle, const char* from, std::int64_t length) {
  std::int64_t done = 0;
  while (done < length) {
    const DWORD chunk = static_cast<DWORD>(std::min<std::int64_t>(length - done, 1 << 30));
    DWORD put = 0;
    if (!WriteFile(reinterpret_cast<HANDLE>(handle), from + done, chunk, &put, nullptr))
      return GetLastError();
    done += put;
  }
  return 0;
}

std::uint32_t syncFile(FileHandle handle) {
  return FlushFileBuffers(reinterpret_cast<HANDLE>(handle)) ? 0 : GetLastError();
}

std::uint32_t removeEntry(const std::wstring& path) {
  // The attributes of the entry itself: a reparse point is not followed.
  const DWORD attributes = GetFileAttributesW(path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES)
    return GetLastError();
  if ((attributes & FILE_ATTRIBUTE_DIRECTORY) == 0)
    return DeleteFileW(path.c_str()) ? 0 : GetLastError();
  // A link or junction to a folder goes as a folder entry; a real folder stays.
  if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0)
    return ERROR_ACCESS_DENIED;
  return RemoveDirectoryW(path.c_str()) ? 0 : GetLastError();
}

std::uint32_t renameEntry(const std::wstring& from, const std::wstring& to) {
  // Without MOVEFILE_COPY_ALLOWED the entry moves or the call fails.
  return MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)
             ? 0
             : GetLastError();
}

void closeFile(FileHandle handle) {
  if (handle != 0)
    CloseHandle(reinterpret_cast<HANDLE>(handle));
}

ShellStart shellOpen(const std::wstring& file, const std::wstring& parameters) {
  SHELLEXECUTEINFOW info{};
  info.cbSize = sizeof info;
  // The caller reports a failure in its own words; the shell must not add a box of its own.
  info.fMask = SEE_MASK_NOASYNC | SEE_MASK_FLAG_NO_UI;
  info.hwnd = nullptr;
  info.lpVerb = L"open";
  info.lpFile = file.c_str();
  info.lpParameters = parameters.c_str();
  info.lpDirectory = nullptr;
  info.nShow = SW_SHOWNORMAL;
  if (!ShellExecuteExW(&info))
    return {false, GetLastError()};
  return {true, 0};
}

}  // namespace davad::os
