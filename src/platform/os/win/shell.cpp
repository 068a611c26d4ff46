#include "platform/os/shell.h"

// clang-format off
#include <winsock2.h>
#include <windows.h>
#include <dwmapi.h>
#include <shellapi.h>
// clang-format on

namespace davad::os {

namespace {

// Attribute numbers of Windows 10 20H1 and Windows 11; older headers lack the names.
constexpr DWORD kImmersiveDarkMode = 20;
constexpr DWORD kBorderColor = 34;
constexpr DWORD kCaptionColor = 35;

}  // namespace

void restrictLibrarySearch() {
  SetDefaultDllDirectories(LOAD_LIBRARY_SEARCH_SYSTEM32 | LOAD_LIBRARY_SEARCH_APPLICATION_DIR);
  SetDllDirectoryW(L"");
}

std::optional<std::vector<std::wstring>> commandLineArguments() {
  int count = 0;
  LPWSTR* list = CommandLineToArgvW(GetCommandLineW(), &count);
  if (!list)
    return std::nullopt;
  std::vector<std::wstring> arguments;
  arguments.reserve(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i)
    arguments.emplace_back(list[i]);
  LocalFree(list);
  return arguments;
}

void trimWorkingSet() {
  SetProcessWorkingSetSize(GetCurrentProcess(), static_cast<SIZE_T>(-1), static_cast<SIZE_T>(-1));
}

bool isRemoteDrive(wchar_t letter) {
  const wchar_t root[] = {letter, L':', L'\\', L'\0'};
  return GetDriveTypeW(root) == DRIVE_REMOTE;
}

void setDarkTitleBar(std::uintptr_t window, std::uint32_t rgb) {
  const HWND hwnd = reinterpret_cast<HWND>(window);
  const BOOL dark = TRUE;
  DwmSetWindowAttribute(hwnd, kImmersiveDarkMode, &dark, sizeof dark);
  // COLORREF is 0x00BBGGRR.
  const COLORREF colour = ((rgb & 0xFF) << 16) | (rgb & 0xFF00) | ((rgb >> 16) & 0xFF);
  DwmSetWindowAttribute(hwnd, kCaptionColor, &colour, sizeof colour);
  DwmSetWindowAttribute(hwnd, kBorderColor, &colour, sizeof colour);
}

}  // namespace davad::os
