#include "platform/os/pipe.h"

// clang-format off
#include <winsock2.h>
#include <windows.h>
#include <aclapi.h>
// clang-format on

#include <cwchar>

namespace davad::os {

namespace {

// Closes a service-manager handle when it goes out of scope.
struct ServiceHandle {
  SC_HANDLE value = nullptr;
  ~ServiceHandle() {
    if (value)
      CloseServiceHandle(value);
  }
};

// Whether LocalSystem or the Administrators group owns the pipe object, owners
// an unelevated program cannot give its pipes. The owner belongs to the name,
// not to the instance: an instance that a user's program adds to the
// service's name reports the service's owner, so this alone proves nothing.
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

// The running service's process as the service manager reports it.
struct ServiceProcess {
  DWORD pid = 0;        // 0 when the service is not running or cannot be asked
  bool system = false;  // it is configured to run as LocalSystem
};

ServiceProcess serviceProcess(const std::wstring& serviceName) {
  ServiceHandle manager{OpenSCManagerW(nullptr, nullptr, SC_MANAGER_CONNECT)};
  if (!manager.value)
    return {};
  ServiceHandle service{
      OpenServiceW(manager.value, serviceName.c_str(), SERVICE_QUERY_CONFIG | SERVICE_QUERY_STATUS)};
  if (!service.value)
    return {};
  SERVICE_STATUS_PROCESS status{};
  DWORD needed = 0;
  if (!QueryServiceStatusEx(service.value, SC_STATUS_PROCESS_INFO, reinterpret_cast<LPBYTE>(&status),
                            sizeof status, &needed) ||
      status.dwCurrentState != SERVICE_RUNNING || status.dwProcessId == 0)
    return {};
  alignas(QUERY_SERVICE_CONFIGW) unsigned char buffer[8192];
  auto* config = reinterpret_cast<QUERY_SERVICE_CONFIGW*>(buffer);
  if (!QueryServiceConfigW(service.value, config, sizeof buffer, &needed))
    return {status.dwProcessId, false};
  const wchar_t* account = config->lpServiceStartName;
  const bool system =
      account && (_wcsicmp(account, L"LocalSystem") == 0 || _wcsicmp(account, L".\\LocalSystem") == 0);
  return {status.dwProcessId, system};
}

PipeOpen openPipe(const std::wstring& name, std::uint32_t busyWaitMs) {
  const std::wstring path = L"\\\\.\\pipe\\" + name;
  // Without these flags a server that took the name could impersonate the
  // user at full level, before the client ever checks who it is.
  constexpr DWORD kFlags = FILE_FLAG_OVERLAPPED | SECURITY_SQOS_PRESENT | SECURITY_IDENTIFICATION;
  // Only what the client uses (READ_CONTROL for the owner): GENERIC_WRITE
  // would also ask to create instances, which a service may rightly withhold.
  constexpr DWORD kAccess = FILE_READ_DATA | FILE_WRITE_DATA | FILE_READ_ATTRIBUTES | FILE_WRITE_ATTRIBUTES |
                            SYNCHRONIZE | READ_CONTROL;
  for (int attempt = 0; attempt < 2; ++attempt) {
    const HANDLE pipe = CreateFileW(path.c_str(), kAccess, 0, nullptr, OPEN_EXISTING, kFlags, nullptr);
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
  // exited, its number then free for any process; only the service's
  // running process cannot have lost its own number.
  const ServiceProcess service = serviceProcess(serviceName);
  const bool serving = service.pid == pid;
  if (!ownedBySystem(reinterpret_cast<HANDLE>(pipe)))
    return {pid, PipeVerdict::ForeignOwner, serving};
  if (!serving || !service.system)
    return {pid, PipeVerdict::NotService, serving};
  return {pid, PipeVerdict::System, true};
}

PipeOpen openPipeClient(const std::wstring& name, std::uint32_t busyWaitMs,
                        const std::wstring& systemService) {
  PipeOpen open = openPipe(name, busyWaitMs);
  if (open.handle == 0 || systemService.empty())
    return open;
  // Nothing has read from the handle yet: whatever the server already wrote
  // is still in the pipe, and goes with it when it is refused.
  const PipeServer server = identifyPipeServer(open.handle, systemService);
  if (server.verdict == PipeVerdict::System)
    return open;
  CloseHandle(reinterpret_cast<HANDLE>(open.handle));
  return {0, 0, server};
}

}  // namespace davad::os
