#include "platform/os/service.h"

// clang-format off
#include <winsock2.h>
#include <windows.h>
#include <shellapi.h>
// clang-format on

namespace davad::os {

bool processIsElevated() {
  HANDLE token = nullptr;
  if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token))
    return false;
  TOKEN_ELEVATION elevation{};
  DWORD size = 0;
  const bool read = GetTokenInformation(token, TokenElevation, &elevation, sizeof elevation, &size) != FALSE;
  CloseHandle(token);
  return read && elevation.TokenIsElevated != 0;
}

bool serviceExists(const std::wstring& name) {
  SC_HANDLE manager = OpenSCManagerW(nullptr, nullptr, SC_MANAGER_CONNECT);
  if (!manager)
    return false;
  SC_HANDLE service = OpenServiceW(manager, name.c_str(), SERVICE_QUERY_STATUS);
  if (service)
    CloseServiceHandle(service);
  CloseServiceHandle(manager);
  return service != nullptr;
}

ElevatedStart startElevated(const std::wstring& file, const std::wstring& parameters) {
  SHELLEXECUTEINFOW info{};
  info.cbSize = sizeof info;
  info.fMask = SEE_MASK_NOCLOSEPROCESS | SEE_MASK_NOASYNC | SEE_MASK_FLAG_NO_UI;
  info.lpVerb = L"runas";
  info.lpFile = file.c_str();
  info.lpParameters = parameters.c_str();
  info.nShow = SW_HIDE;
  if (!ShellExecuteExW(&info))
    return {false, GetLastError(), 0};
  return {true, 0, reinterpret_cast<ProcessHandle>(info.hProcess)};
}

ProcessExit pollExit(ProcessHandle process) {
  const HANDLE handle = reinterpret_cast<HANDLE>(process);
  if (WaitForSingleObject(handle, 0) != WAIT_OBJECT_0)
    return {};
  DWORD code = 0;
  if (!GetExitCodeProcess(handle, &code))
    return {true, std::nullopt};
  return {true, code};
}

void closeProcess(ProcessHandle process) {
  if (process != 0)
    CloseHandle(reinterpret_cast<HANDLE>(process));
}

}  // namespace davad::os
