#include "platform/os/pipe.h"

// clang-format off
#include <winsock2.h>
#include <windows.h>
#include <aclapi.h>
// clang-format on

#include <cwchar>

namespace davad::os {

namespace {

// Closes a handle of the process or token APIs when it goes out of scope.
struct Handle {
  HANDLE value = nullptr;
  ~Handle() {
    if (value)
      CloseHandle(value);
  }
};

// Closes a service-manager handle when it goes out of scope.
struct ServiceHandle {
  SC_HANDLE value = nullptr;
  ~ServiceHandle() {
    if (value)
      CloseServiceHandle(value);
  }
};

enum class TokenCheck { System, NotSystem, Unreadable };

TokenCheck checkProcessToken(DWORD pid) {
  Handle process{OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid)};
  if (!process.value)
    return TokenCheck::Unreadable;
  Handle token;
  if (!OpenProcessToken(process.value, TOKEN_QUERY, &token.value))
    return TokenCheck::Unreadable;
  alignas(TOKEN_USER) unsigned char buffer[512];
  DWORD size = 0;
  if (!GetTokenInformation(token.value, TokenUser, buffer, sizeof buffer, &size))
    return TokenCheck::NotSystem;
  const auto* user = reinterpret_cast<const TOKEN_USER*>(buffer);
  return IsWellKnownSid(user->User.Sid, WinLocalSystemSid) ? TokenCheck::System : TokenCheck::NotSystem;
}

// The pipe object's owner, unlike the server's process number, stays with the
// instance whoever holds it now, and an unelevated token can make neither of
// these its owner.
bool ownedBySystem(HANDLE pipe) {
  PSID owner = nullptr;
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  if (GetSecurityInfo(pipe, SE_KERNEL_OBJECT, OWNER_SECURITY_INFORMATION, &owner, nullptr, nullptr, nullptr,
                      &descriptor) != ERROR_SUCCESS)
    return false;
  const bool system = owner && (IsWellKnownSid(owner, WinLocalSystemSid) ||
                                IsWellKnownSid(owner, WinBuiltinAdministratorsSid));
  LocalFree(descriptor);
  return system;
}

// The service manager answers for a server whose token a restricted client may not open.
bool serviceRunsAsSystem(DWORD pid, const std::wstring& serviceName) {
  ServiceHandle manager{OpenSCManagerW(nullptr, nullptr, SC_MANAGER_CONNECT)};
  if (!manager.value)
    return false;
  ServiceHandle service{
      OpenServiceW(manager.value, serviceName.c_str(), SERVICE_QUERY_CONFIG | SERVICE_QUERY_STATUS)};
  if (!service.value)
    return false;
  SERVICE_STATUS_PROCESS status{};
  DWORD needed = 0;
  if (!QueryServiceStatusEx(service.value, SC_STATUS_PROCESS_INFO, reinterpret_cast<LPBYTE>(&status),
                            sizeof status, &needed) ||
      status.dwProcessId != pid)
    return false;
  alignas(QUERY_SERVICE_CONFIGW) unsigned char buffer[8192];
  auto* config = reinterpret_cast<QUERY_SERVICE_CONFIGW*>(buffer);
  if (!QueryServiceConfigW(service.value, config, sizeof buffer, &needed))
    return false;
  const wchar_t* account = config->lpServiceStartName;
  if (!account || !*account)
    return false;
  return _wcsicmp(account, L"LocalSystem") == 0 || _wcsicmp(account, L".\\LocalSystem") == 0;
}

PipeOpen openPipe(const std::wstring& name, std::uint32_t busyWaitMs) {
  const std::wstring path = L"\\\\.\\pipe\\" + name;
  // Without these flags a server that took the name could impersonate the
  // user at full level, before the client ever checks who it is.
  constexpr DWORD kFlags = FILE_FLAG_OVERLAPPED | SECURITY_SQOS_PRESENT | SECURITY_IDENTIFICATION;
  for (int attempt = 0; attempt < 2; ++attempt) {
    const HANDLE pipe =
        CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, kFlags, nullptr);
    if (pipe != INVALID_HANDLE_VALUE)
      return {reinterpret_cast<std::intptr_t>(pipe), 0, std::nullopt};
    const DWORD error = GetLastError();
    if (error != ERROR_PIPE_BUSY || attempt > 0 || busyWaitMs == 0 ||
        !WaitNamedPipeW(path.c_str(), busyWaitMs))
      return {0, error, std::nullopt};
  }
  return {0, ERROR_PIPE_BUSY, std::nullopt};
}

}  // namespace

PipeServer identifyPipeServer(std::intptr_t pipe, const std::wstring& serviceName) {
  ULONG pid = 0;
  if (!GetNamedPipeServerProcessId(reinterpret_cast<HANDLE>(pipe), &pid) || pid == 0)
    return {};
  // The number names the instance's creator, which may have handed it on and
  // exited, leaving its number to be reused by a system process.
  if (!ownedBySystem(reinterpret_cast<HANDLE>(pipe)))
    return {pid, false};
  switch (checkProcessToken(pid)) {
    case TokenCheck::System:
      return {pid, true};
    case TokenCheck::NotSystem:
      return {pid, false};
    case TokenCheck::Unreadable:
      break;
  }
  return {pid, serviceRunsAsSystem(pid, serviceName)};
}

PipeOpen openPipeClient(const std::wstring& name, std::uint32_t busyWaitMs,
                        const std::wstring& systemService) {
  PipeOpen open = openPipe(name, busyWaitMs);
  if (open.handle == 0 || systemService.empty())
    return open;
  // Nothing has read from the handle yet: whatever the server already wrote
  // is still in the pipe, and goes with it when it is refused.
  const PipeServer server = identifyPipeServer(open.handle, systemService);
  if (server.system)
    return open;
  CloseHandle(reinterpret_cast<HANDLE>(open.handle));
  return {0, 0, server};
}

}  // namespace davad::os
