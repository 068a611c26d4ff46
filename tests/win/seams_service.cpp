// The service manager: while a row plays it, it knows the one service
// "VodevUVOService" as the row describes it, grants only what a standard user
// has and may fail the call the row names (see seams.h); its handles are
// stand-ins that never reach the system. Unlike Windows, it knows no other
// service. Off, the calls go to Wine's own manager.
#include "seams_shared.h"

#include <cwchar>
#include <string>

namespace lane::seams {

namespace {

bool g_serviceManager = false;
DWORD g_serviceState = 0;
DWORD g_servicePid = 0;
std::wstring g_serviceAccount;
ManagerFault g_managerFault = ManagerFault::None;
// The rights the service's stand-in handle was opened with.
DWORD g_serviceRights = 0;

// Stand-ins for the service manager's handles; never passed to the system.
SC_HANDLE const kManager = reinterpret_cast<SC_HANDLE>(static_cast<std::uintptr_t>(0x5C01));
SC_HANDLE const kService = reinterpret_cast<SC_HANDLE>(static_cast<std::uintptr_t>(0x5C02));

// What a standard user gets: on the manager, connecting and listing the
// services; on a LocalSystem service, reading its configuration, its status
// and its descriptor, and interrogating it. (Windows' default descriptors
// add a few rights the client never needs.) A wider right fails the open.
constexpr DWORD kUserManagerRights = SC_MANAGER_CONNECT | SC_MANAGER_ENUMERATE_SERVICE;
constexpr DWORD kUserServiceRights =
    SERVICE_QUERY_CONFIG | SERVICE_QUERY_STATUS | SERVICE_INTERROGATE | READ_CONTROL;

// Maps the generic rights in `access` by `mapping`; whether a standard user
// is granted every right asked. If not, the open fails as the system's does.
bool grantedToUser(DWORD* access, GENERIC_MAPPING mapping, DWORD userRights) {
  MapGenericMask(access, &mapping);
  if ((*access & ~userRights) == 0)
    return true;
  SetLastError(ERROR_ACCESS_DENIED);
  return false;
}

SC_HANDLE WINAPI openManager(LPCWSTR machine, LPCWSTR database, DWORD access) {
  if (g_serviceManager) {
    if (g_managerFault == ManagerFault::OpenManager) {
      SetLastError(RPC_S_SERVER_UNAVAILABLE);
      return nullptr;
    }
    // The generic rights as the service manager maps them for itself.
    const GENERIC_MAPPING mapping{
        STANDARD_RIGHTS_READ | SC_MANAGER_ENUMERATE_SERVICE | SC_MANAGER_QUERY_LOCK_STATUS,
        STANDARD_RIGHTS_WRITE | SC_MANAGER_CREATE_SERVICE | SC_MANAGER_MODIFY_BOOT_CONFIG,
        STANDARD_RIGHTS_EXECUTE | SC_MANAGER_CONNECT | SC_MANAGER_LOCK, SC_MANAGER_ALL_ACCESS};
    return grantedToUser(&access, mapping, kUserManagerRights) ? kManager : nullptr;
  }
  static const auto system =
      real<SC_HANDLE(WINAPI*)(LPCWSTR, LPCWSTR, DWORD)>(L"advapi32.dll", "OpenSCManagerW");
  return system(machine, database, access);
}

// Whether the service's handle was opened with every right in `needed`; if
// not, the call fails as the system's does.
bool granted(DWORD needed) {
  if ((g_serviceRights & needed) == needed)
    return true;
  SetLastError(ERROR_ACCESS_DENIED);
  return false;
}

SC_HANDLE WINAPI openService(SC_HANDLE manager, LPCWSTR name, DWORD access) {
  if (manager == kManager) {
    if (g_serviceAccount.empty() || std::wcscmp(name, L"VodevUVOService") != 0) {
      SetLastError(ERROR_SERVICE_DOES_NOT_EXIST);
      return nullptr;
    }
    // The generic rights as the service manager maps them for a service.
    GENERIC_MAPPING mapping{STANDARD_RIGHTS_READ | SERVICE_QUERY_CONFIG | SERVICE_QUERY_STATUS |
                                SERVICE_INTERROGATE | SERVICE_ENUMERATE_DEPENDENTS,
                            STANDARD_RIGHTS_WRITE | SERVICE_CHANGE_CONFIG,
                            STANDARD_RIGHTS_EXECUTE | SERVICE_START | SERVICE_STOP | SERVICE_PAUSE_CONTINUE |
                                SERVICE_USER_DEFINED_CONTROL,
                            SERVICE_ALL_ACCESS};
    if (!grantedToUser(&access, mapping, kUserServiceRights))
      return nullptr;
    g_serviceRights = access;
    return kService;
  }
  static const auto system =
      real<SC_HANDLE(WINAPI*)(SC_HANDLE, LPCWSTR, DWORD)>(L"advapi32.dll", "OpenServiceW");
  return system(manager, name, access);
}

BOOL WINAPI queryStatus(SC_HANDLE service, SC_STATUS_TYPE level, LPBYTE buffer, DWORD size, LPDWORD needed) {
  if (service == kService) {
    *needed = sizeof(SERVICE_STATUS_PROCESS);
    if (!granted(SERVICE_QUERY_STATUS) || level != SC_STATUS_PROCESS_INFO || size < *needed)
      return FALSE;
    if (g_managerFault == ManagerFault::QueryStatus) {
      SetLastError(ERROR_NOT_ENOUGH_MEMORY);
      return FALSE;
    }
    auto* status = reinterpret_cast<SERVICE_STATUS_PROCESS*>(buffer);
    *status = {};
    status->dwCurrentState = g_serviceState;
    status->dwProcessId = g_servicePid;
    return TRUE;
  }
  using Function = BOOL(WINAPI*)(SC_HANDLE, SC_STATUS_TYPE, LPBYTE, DWORD, LPDWORD);
  static const auto system = real<Function>(L"advapi32.dll", "QueryServiceStatusEx");
  return system(service, level, buffer, size, needed);
}

BOOL WINAPI queryConfig(SC_HANDLE service, LPQUERY_SERVICE_CONFIGW config, DWORD size, LPDWORD needed) {
  if (service == kService) {
    if (!granted(SERVICE_QUERY_CONFIG))
      return FALSE;
    if (g_managerFault == ManagerFault::QueryConfig) {
      SetLastError(ERROR_NOT_ENOUGH_MEMORY);
      return FALSE;
    }
    const std::size_t bytes = (g_serviceAccount.size() + 1) * sizeof(wchar_t);
    *needed = static_cast<DWORD>(sizeof(QUERY_SERVICE_CONFIGW) + bytes);
    if (size < *needed) {
      SetLastError(ERROR_INSUFFICIENT_BUFFER);
      return FALSE;
    }
    *config = {};
    auto* account = reinterpret_cast<wchar_t*>(config + 1);
    std::wmemcpy(account, g_serviceAccount.c_str(), g_serviceAccount.size() + 1);
    config->lpServiceStartName = account;
    return TRUE;
  }
  using Function = BOOL(WINAPI*)(SC_HANDLE, LPQUERY_SERVICE_CONFIGW, DWORD, LPDWORD);
  static const auto system = real<Function>(L"advapi32.dll", "QueryServiceConfigW");
  return system(service, config, size, needed);
}

BOOL WINAPI closeService(SC_HANDLE handle) {
  if (handle == kManager || handle == kService)
    return TRUE;
  static const auto system = real<BOOL(WINAPI*)(SC_HANDLE)>(L"advapi32.dll", "CloseServiceHandle");
  return system(handle);
}

}  // namespace

void setServiceManager(bool on, DWORD state, DWORD pid, const wchar_t* account, ManagerFault fault) {
  g_serviceManager = on;
  g_serviceState = state;
  g_servicePid = pid;
  g_serviceAccount = account ? account : L"";
  g_managerFault = fault;
  g_serviceRights = 0;
}

}  // namespace lane::seams

extern "C" {
SC_HANDLE(WINAPI* __imp_OpenSCManagerW)(LPCWSTR, LPCWSTR, DWORD) = lane::seams::openManager;
SC_HANDLE(WINAPI* __imp_OpenServiceW)(SC_HANDLE, LPCWSTR, DWORD) = lane::seams::openService;
BOOL(WINAPI* __imp_QueryServiceStatusEx)
(SC_HANDLE, SC_STATUS_TYPE, LPBYTE, DWORD, LPDWORD) = lane::seams::queryStatus;
BOOL(WINAPI* __imp_QueryServiceConfigW)
(SC_HANDLE, LPQUERY_SERVICE_CONFIGW, DWORD, LPDWORD) = lane::seams::queryConfig;
BOOL(WINAPI* __imp_CloseServiceHandle)(SC_HANDLE) = lane::seams::closeService;
}
