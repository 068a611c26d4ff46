#include "platform/os/file.h"

// clang-format off
#include <winsock2.h>
#include <windows.h>
#include <shellapi.h>
// clang-format on

#include <algorithm>

namespace davad::os {

HeldFile openSharedRead(const std::wstring& path) {
  const HANDLE handle = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE)
    return {0, GetLastError()};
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
