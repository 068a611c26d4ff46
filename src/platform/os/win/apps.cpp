#include "platform/os/apps.h"

// clang-format off
#include <winsock2.h>
#include <windows.h>
#include <tlhelp32.h>
// clang-format on

namespace davad::os {

namespace {

using TitleMap = std::map<std::uint32_t, std::wstring>;

BOOL CALLBACK collectWindows(HWND window, LPARAM titlesAddress) {
  auto& titles = *reinterpret_cast<TitleMap*>(titlesAddress);
  if (!IsWindowVisible(window) || GetWindow(window, GW_OWNER) != nullptr)
    return TRUE;
  wchar_t text[256];
  const int length = GetWindowTextW(window, text, 256);
  if (length <= 0)
    return TRUE;
  DWORD pid = 0;
  GetWindowThreadProcessId(window, &pid);
  if (pid != 0)
    titles.try_emplace(pid, text, static_cast<std::size_t>(length));
  return TRUE;
}

}  // namespace

std::map<std::uint32_t, std::wstring> windowTitles() {
  TitleMap titles;
  EnumWindows(collectWindows, reinterpret_cast<LPARAM>(&titles));
  return titles;
}

std::optional<std::vector<ProcessEntry>> processSnapshot() {
  const HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  if (snapshot == INVALID_HANDLE_VALUE)
    return std::nullopt;
  std::vector<ProcessEntry> processes;
  PROCESSENTRY32W entry{};
  entry.dwSize = sizeof entry;
  for (BOOL more = Process32FirstW(snapshot, &entry); more; more = Process32NextW(snapshot, &entry))
    processes.push_back({entry.th32ProcessID, entry.szExeFile});
  CloseHandle(snapshot);
  return processes;
}

std::optional<std::wstring> imagePath(std::uint32_t pid) {
  const HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid);
  if (!process)
    return std::nullopt;
  wchar_t path[520];
  DWORD size = 520;
  const bool read = QueryFullProcessImageNameW(process, 0, path, &size) != FALSE;
  CloseHandle(process);
  if (!read)
    return std::nullopt;
  return std::wstring(path, size);
}

}  // namespace davad::os
