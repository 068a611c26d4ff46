#include "platform/os/file.h"

// clang-format off
#include <winsock2.h>
#include <windows.h>
#include <shellapi.h>
// clang-format on

namespace davad::os {

HeldFile openSharedRead(const std::wstring& path) {
  const HANDLE handle = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE)
    return {0, GetLastError()};
  return {reinterpret_cast<FileHandle>(handle), 0};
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
