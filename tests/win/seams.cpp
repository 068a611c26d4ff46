#include "seams.h"

#include <aclapi.h>
#include <sddl.h>
#include <shellapi.h>
#include <winioctl.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <cwchar>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace lane::seams {

namespace {

// The system's own function behind a replaced one.
template <typename Function>
Function real(const wchar_t* library, const char* name) {
  return reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(LoadLibraryW(library), name)));
}

const PowerParameters* g_power = nullptr;
int g_activePower = 0;
AddressRegistration g_address{};
bool g_addressRegistered = false;
int g_activeAddress = 0;
ULONG g_shellMask = 0;
std::atomic<DWORD> g_pipeOpenFlags{0};
bool g_awaitGreeting = false;
DWORD g_unreadAtIdentity = 0;
int g_identityQueries = 0;
DWORD g_unreadAtOwnerQuery = 0;
int g_ownerQueries = 0;
bool g_serviceManager = false;
DWORD g_serviceState = 0;
DWORD g_servicePid = 0;
std::wstring g_serviceAccount;
ManagerFault g_managerFault = ManagerFault::None;
// The rights the service's stand-in handle was opened with.
DWORD g_serviceRights = 0;
bool g_ownerQueryFails = false;
DWORD g_reusedBySystem = 0;
HANDLE g_reusedProcess = nullptr;
HANDLE g_reusedToken = nullptr;
Releases g_releases;
const void* g_watched = nullptr;
std::size_t g_watchedSize = 0;
int g_watchedRelease = -1;
std::mutex g_givenLock;
std::map<std::wstring, std::wstring> g_given;
SecurityStep g_failingStep = SecurityStep::None;
DWORD g_stepError = 0;
std::wstring g_playedSecurity;
std::vector<unsigned char> g_playedDescriptor;
std::map<std::wstring, std::wstring> g_pathSecurity;
std::map<HANDLE, std::wstring> g_openedPaths;
DWORD g_fileInformationError = 0;
std::map<std::wstring, PlayedReparsePoint> g_reparsePoints;
std::map<std::wstring, DWORD> g_failingOpens;
std::map<std::wstring, std::wstring> g_playedDrives;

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

// Frees what the system allocated without counting it among the releases the
// rows watch.
void systemLocalFree(HLOCAL memory) {
  static const auto system = real<HLOCAL(WINAPI*)(HLOCAL)>(L"kernel32.dll", "LocalFree");
  system(memory);
}

std::wstring daclText(const SECURITY_ATTRIBUTES* security) {
  if (!security || !security->lpSecurityDescriptor)
    return L"none";
  wchar_t* text = nullptr;
  if (!ConvertSecurityDescriptorToStringSecurityDescriptorW(security->lpSecurityDescriptor, SDDL_REVISION_1,
                                                            DACL_SECURITY_INFORMATION, &text, nullptr))
    return L"unreadable";
  const std::wstring copy = text;
  systemLocalFree(text);
  return copy;
}

void noteGiven(LPCWSTR path, const SECURITY_ATTRIBUTES* security) {
  if (!path)
    return;
  const std::wstring text = daclText(security);
  const std::lock_guard guard(g_givenLock);
  g_given[path] = text;
}

// Whether the step fails now; if so, with its error as the latest.
bool failsAt(SecurityStep step) {
  if (g_failingStep != step)
    return false;
  SetLastError(g_stepError);
  return true;
}

HPOWERNOTIFY WINAPI registerSuspendResume(HANDLE recipient, DWORD) {
  g_power = static_cast<const PowerParameters*>(recipient);
  ++g_activePower;
  return reinterpret_cast<HPOWERNOTIFY>(static_cast<std::uintptr_t>(0x5EA7));
}

BOOL WINAPI unregisterSuspendResume(HPOWERNOTIFY) {
  --g_activePower;
  return TRUE;
}

BOOL WINAPI shellExecuteEx(SHELLEXECUTEINFOW* info) {
  g_shellMask = info->fMask;
  static const auto system = real<BOOL(WINAPI*)(SHELLEXECUTEINFOW*)>(L"shell32.dll", "ShellExecuteExW");
  return system(info);
}

using GetSecurityInfoFunction = DWORD(WINAPI*)(HANDLE, SE_OBJECT_TYPE, SECURITY_INFORMATION, PSID*, PSID*,
                                               PACL*, PACL*, PSECURITY_DESCRIPTOR*);
GetSecurityInfoFunction systemGetSecurityInfo() {
  static const auto system = real<GetSecurityInfoFunction>(L"advapi32.dll", "GetSecurityInfo");
  return system;
}

// Whether the pipe's own descriptor grants this process every right in
// `access`, as Windows checks when a client opens a pipe.
bool pipeGrants(HANDLE pipe, DWORD access) {
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  constexpr SECURITY_INFORMATION kParts =
      OWNER_SECURITY_INFORMATION | GROUP_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION;
  if (systemGetSecurityInfo()(pipe, SE_KERNEL_OBJECT, kParts, nullptr, nullptr, nullptr, nullptr,
                              &descriptor) != ERROR_SUCCESS)
    return false;
  HANDLE token = nullptr;
  HANDLE identity = nullptr;
  GENERIC_MAPPING mapping{FILE_GENERIC_READ, FILE_GENERIC_WRITE, FILE_GENERIC_EXECUTE, FILE_ALL_ACCESS};
  MapGenericMask(&access, &mapping);
  PRIVILEGE_SET privileges{};
  DWORD privilegesSize = sizeof privileges;
  DWORD granted = 0;
  BOOL allowed = FALSE;
  const bool checked =
      OpenProcessToken(GetCurrentProcess(), TOKEN_DUPLICATE | TOKEN_QUERY, &token) &&
      DuplicateToken(token, SecurityIdentification, &identity) &&
      AccessCheck(descriptor, identity, access, &mapping, &privileges, &privilegesSize, &granted, &allowed);
  if (identity)
    CloseHandle(identity);
  if (token)
    CloseHandle(token);
  LocalFree(descriptor);
  return checked && allowed;
}

bool isBelow(const std::wstring& path, const std::wstring& folder) {
  return path.size() > folder.size() && path.compare(0, folder.size(), folder) == 0 &&
         path[folder.size()] == L'\\';
}

// Paths are followed and noted only while something is played, so the rows
// of other topics meet the system as it is.
bool playing() {
  return !g_reparsePoints.empty() || !g_playedDrives.empty() || !g_pathSecurity.empty();
}

// Where the system's open of `path` arrives through the played drives and
// links: each on the way is followed, the last entry only with `followLast`.
// False, with the system's error, past its limit of links.
bool arrive(std::wstring* path, bool followLast) {
  constexpr int kLinkLimit = 63;
  // "\\?\C:\x" names the entry that "C:\x" names.
  if (path->rfind(L"\\\\?\\", 0) == 0 && path->size() > 5 && (*path)[5] == L':')
    path->erase(0, 4);
  for (int links = 0; links <= kLinkLimit; ++links) {
    const auto drive = g_playedDrives.find(path->substr(0, 2));
    if (drive != g_playedDrives.end() && drive->second.rfind(L"\\??\\", 0) == 0 &&
        isBelow(*path, drive->first)) {
      *path = drive->second.substr(4) + path->substr(2);
      continue;
    }
    const auto link = std::find_if(g_reparsePoints.begin(), g_reparsePoints.end(), [&](const auto& point) {
      return !point.second.target.empty() &&
             ((followLast && *path == point.first) || isBelow(*path, point.first));
    });
    if (link == g_reparsePoints.end())
      return true;
    *path = link->second.target + path->substr(link->first.size());
  }
  SetLastError(ERROR_CANT_RESOLVE_FILENAME);
  return false;
}

// The reparse point played at the entry `handle` was opened as, if any.
const PlayedReparsePoint* playedPoint(HANDLE handle) {
  const auto opened = g_openedPaths.find(handle);
  if (opened == g_openedPaths.end())
    return nullptr;
  const auto point = g_reparsePoints.find(opened->second);
  return point == g_reparsePoints.end() ? nullptr : &point->second;
}

HANDLE WINAPI createFile(LPCWSTR path, DWORD access, DWORD share, LPSECURITY_ATTRIBUTES security,
                         DWORD disposition, DWORD flags, HANDLE templateFile) {
  const bool pipe = path && std::wcsncmp(path, L"\\\\.\\pipe\\", 9) == 0;
  if (pipe)
    g_pipeOpenFlags = flags;
  else if (disposition != OPEN_EXISTING && disposition != TRUNCATE_EXISTING)
    noteGiven(path, security);
  std::wstring arrived;
  if (!pipe && path) {
    if (const auto failing = g_failingOpens.find(path); failing != g_failingOpens.end()) {
      SetLastError(failing->second);
      return INVALID_HANDLE_VALUE;
    }
    arrived = path;
    if (playing() && !arrive(&arrived, (flags & FILE_FLAG_OPEN_REPARSE_POINT) == 0))
      return INVALID_HANDLE_VALUE;
  }
  using Function = HANDLE(WINAPI*)(LPCWSTR, DWORD, DWORD, LPSECURITY_ATTRIBUTES, DWORD, DWORD, HANDLE);
  static const auto system = real<Function>(L"kernel32.dll", "CreateFileW");
  // Wine opens a pipe whatever its DACL says: the open is made with the
  // right to read the descriptor too, and judged against it afterwards.
  const HANDLE opened =
      system(arrived.empty() ? path : arrived.c_str(), pipe ? access | READ_CONTROL : access, share, security,
             disposition, flags, templateFile);
  if (!arrived.empty() && opened != INVALID_HANDLE_VALUE && playing())
    g_openedPaths[opened] = arrived;
  if (!pipe || opened == INVALID_HANDLE_VALUE || pipeGrants(opened, access))
    return opened;
  CloseHandle(opened);
  SetLastError(ERROR_ACCESS_DENIED);
  return INVALID_HANDLE_VALUE;
}

BOOL WINAPI createDirectory(LPCWSTR path, LPSECURITY_ATTRIBUTES security) {
  noteGiven(path, security);
  std::wstring arrived = path ? path : L"";
  if (playing() && !arrive(&arrived, false))
    return FALSE;
  static const auto system =
      real<BOOL(WINAPI*)(LPCWSTR, LPSECURITY_ATTRIBUTES)>(L"kernel32.dll", "CreateDirectoryW");
  return system(path ? arrived.c_str() : nullptr, security);
}

DWORD WINAPI getFileAttributes(LPCWSTR path) {
  std::wstring arrived = path ? path : L"";
  if (playing() && !arrive(&arrived, false))
    return INVALID_FILE_ATTRIBUTES;
  static const auto system = real<DWORD(WINAPI*)(LPCWSTR)>(L"kernel32.dll", "GetFileAttributesW");
  const DWORD attributes = system(path ? arrived.c_str() : nullptr);
  if (attributes != INVALID_FILE_ATTRIBUTES && g_reparsePoints.count(arrived) != 0)
    return attributes | FILE_ATTRIBUTE_REPARSE_POINT;
  return attributes;
}

DWORD WINAPI queryDosDevice(LPCWSTR drive, LPWSTR names, DWORD size) {
  const auto played = drive ? g_playedDrives.find(drive) : g_playedDrives.end();
  if (played == g_playedDrives.end()) {
    static const auto system =
        real<DWORD(WINAPI*)(LPCWSTR, LPWSTR, DWORD)>(L"kernel32.dll", "QueryDosDeviceW");
    return system(drive, names, size);
  }
  // A list of names, each ended, and the list ended after them.
  const std::wstring& device = played->second;
  if (size < device.size() + 2) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  std::wmemcpy(names, device.c_str(), device.size() + 1);
  names[device.size() + 1] = L'\0';
  return static_cast<DWORD>(device.size() + 2);
}

BOOL WINAPI deviceIoControl(HANDLE device, DWORD code, LPVOID in, DWORD inSize, LPVOID out, DWORD outSize,
                            LPDWORD returned, LPOVERLAPPED overlapped) {
  const PlayedReparsePoint* point = code == FSCTL_GET_REPARSE_POINT ? playedPoint(device) : nullptr;
  if (!point) {
    using Function = BOOL(WINAPI*)(HANDLE, DWORD, LPVOID, DWORD, LPVOID, DWORD, LPDWORD, LPOVERLAPPED);
    static const auto system = real<Function>(L"kernel32.dll", "DeviceIoControl");
    return system(device, code, in, inSize, out, outSize, returned, overlapped);
  }
  // What does not fit is cut off, as the system does.
  *returned = static_cast<DWORD>(std::min<std::size_t>(point->data.size(), outSize));
  std::memcpy(out, point->data.data(), *returned);
  if (*returned == point->data.size())
    return TRUE;
  SetLastError(ERROR_MORE_DATA);
  return FALSE;
}

BOOL WINAPI initializeAcl(PACL acl, DWORD size, DWORD revision) {
  if (failsAt(SecurityStep::MakeAcl))
    return FALSE;
  static const auto system = real<BOOL(WINAPI*)(PACL, DWORD, DWORD)>(L"advapi32.dll", "InitializeAcl");
  return system(acl, size, revision);
}

BOOL WINAPI addAccessAllowedAceEx(PACL acl, DWORD revision, DWORD flags, DWORD mask, PSID sid) {
  if (failsAt(SecurityStep::AddEntry))
    return FALSE;
  static const auto system =
      real<BOOL(WINAPI*)(PACL, DWORD, DWORD, DWORD, PSID)>(L"advapi32.dll", "AddAccessAllowedAceEx");
  return system(acl, revision, flags, mask, sid);
}

BOOL WINAPI setDescriptorControl(PSECURITY_DESCRIPTOR descriptor, SECURITY_DESCRIPTOR_CONTROL mask,
                                 SECURITY_DESCRIPTOR_CONTROL bits) {
  if (failsAt(SecurityStep::Protect))
    return FALSE;
  using Function =
      BOOL(WINAPI*)(PSECURITY_DESCRIPTOR, SECURITY_DESCRIPTOR_CONTROL, SECURITY_DESCRIPTOR_CONTROL);
  static const auto system = real<Function>(L"advapi32.dll", "SetSecurityDescriptorControl");
  return system(descriptor, mask, bits);
}

// The owner and the DACL of the played descriptor (`sddl`, else the played
// bytes), in one block the caller frees.
DWORD playedSecurity(const std::wstring& sddl, PSID* owner, PACL* dacl, PSECURITY_DESCRIPTOR* descriptor) {
  PSECURITY_DESCRIPTOR played = nullptr;
  if (sddl.empty()) {
    played = LocalAlloc(LMEM_FIXED, g_playedDescriptor.size());
    std::memcpy(played, g_playedDescriptor.data(), g_playedDescriptor.size());
  } else if (!ConvertStringSecurityDescriptorToSecurityDescriptorW(sddl.c_str(), SDDL_REVISION_1, &played,
                                                                   nullptr)) {
    return GetLastError();
  }
  BOOL defaulted = FALSE;
  if (owner)
    GetSecurityDescriptorOwner(played, owner, &defaulted);
  if (dacl) {
    BOOL present = FALSE;
    GetSecurityDescriptorDacl(played, &present, dacl, &defaulted);
    if (!present)
      *dacl = nullptr;
  }
  *descriptor = played;
  return ERROR_SUCCESS;
}

// The bytes waiting unread in a pipe, once its server has written (when awaited).
DWORD unreadBytes(HANDLE pipe) {
  DWORD waiting = 0;
  for (int waited = 0; waited < 5000; waited += 10) {
    if (!PeekNamedPipe(pipe, nullptr, 0, nullptr, &waiting, nullptr) || waiting > 0 || !g_awaitGreeting)
      break;
    Sleep(10);
  }
  return waiting;
}

BOOL WINAPI getNamedPipeServerProcessId(HANDLE pipe, PULONG pid) {
  ++g_identityQueries;
  g_unreadAtIdentity = unreadBytes(pipe);
  static const auto system =
      real<BOOL(WINAPI*)(HANDLE, PULONG)>(L"kernel32.dll", "GetNamedPipeServerProcessId");
  return system(pipe, pid);
}

DWORD WINAPI getSecurityInfo(HANDLE object, SE_OBJECT_TYPE type, SECURITY_INFORMATION wanted, PSID* owner,
                             PSID* group, PACL* dacl, PACL* sacl, PSECURITY_DESCRIPTOR* descriptor) {
  if (type == SE_FILE_OBJECT && (!g_playedSecurity.empty() || !g_playedDescriptor.empty()))
    return playedSecurity(g_playedSecurity, owner, dacl, descriptor);
  if (type == SE_FILE_OBJECT && g_openedPaths.count(object) != 0) {
    const auto played = g_pathSecurity.find(g_openedPaths[object]);
    if (played != g_pathSecurity.end())
      return playedSecurity(played->second, owner, dacl, descriptor);
  }
  ++g_ownerQueries;
  g_unreadAtOwnerQuery = unreadBytes(object);
  if (g_ownerQueryFails)
    return ERROR_ACCESS_DENIED;
  return systemGetSecurityInfo()(object, type, wanted, owner, group, dacl, sacl, descriptor);
}

BOOL WINAPI getFileInformationByHandle(HANDLE file, LPBY_HANDLE_FILE_INFORMATION info) {
  if (g_fileInformationError != 0) {
    SetLastError(g_fileInformationError);
    return FALSE;
  }
  static const auto system = real<BOOL(WINAPI*)(HANDLE, LPBY_HANDLE_FILE_INFORMATION)>(
      L"kernel32.dll", "GetFileInformationByHandle");
  const BOOL read = system(file, info);
  if (read && playedPoint(file))
    info->dwFileAttributes |= FILE_ATTRIBUTE_REPARSE_POINT;
  return read;
}

BOOL WINAPI getFileInformationByHandleEx(HANDLE file, FILE_INFO_BY_HANDLE_CLASS kind, LPVOID info,
                                         DWORD size) {
  if (g_fileInformationError != 0) {
    SetLastError(g_fileInformationError);
    return FALSE;
  }
  static const auto system = real<BOOL(WINAPI*)(HANDLE, FILE_INFO_BY_HANDLE_CLASS, LPVOID, DWORD)>(
      L"kernel32.dll", "GetFileInformationByHandleEx");
  const BOOL read = system(file, kind, info, size);
  const PlayedReparsePoint* point = playedPoint(file);
  if (read && point && kind == FileAttributeTagInfo && point->data.size() >= sizeof(DWORD)) {
    auto* tagged = static_cast<FILE_ATTRIBUTE_TAG_INFO*>(info);
    tagged->FileAttributes |= FILE_ATTRIBUTE_REPARSE_POINT;
    std::memcpy(&tagged->ReparseTag, point->data.data(), sizeof tagged->ReparseTag);
  }
  return read;
}

HANDLE WINAPI openProcess(DWORD access, BOOL inherit, DWORD pid) {
  static const auto system = real<HANDLE(WINAPI*)(DWORD, BOOL, DWORD)>(L"kernel32.dll", "OpenProcess");
  if (g_reusedBySystem == 0 || pid != g_reusedBySystem)
    return system(access, inherit, pid);
  // A live process stands in for the one that took the number over.
  const HANDLE process = system(access, inherit, GetCurrentProcessId());
  g_reusedProcess = process;
  return process;
}

BOOL WINAPI openProcessToken(HANDLE process, DWORD access, PHANDLE token) {
  if (failsAt(SecurityStep::OpenToken))
    return FALSE;
  static const auto system = real<BOOL(WINAPI*)(HANDLE, DWORD, PHANDLE)>(L"advapi32.dll", "OpenProcessToken");
  const BOOL opened = system(process, access, token);
  if (opened && g_reusedBySystem != 0 && process == g_reusedProcess)
    g_reusedToken = *token;
  return opened;
}

BOOL WINAPI getTokenInformation(HANDLE token, TOKEN_INFORMATION_CLASS kind, LPVOID buffer, DWORD size,
                                PDWORD needed) {
  if (kind == TokenUser && failsAt(SecurityStep::ReadUser))
    return FALSE;
  if (g_reusedBySystem != 0 && token == g_reusedToken && kind == TokenUser) {
    auto* user = static_cast<TOKEN_USER*>(buffer);
    DWORD sidSize = SECURITY_MAX_SID_SIZE;
    *needed = sizeof(TOKEN_USER) + sidSize;
    if (size < *needed) {
      SetLastError(ERROR_INSUFFICIENT_BUFFER);
      return FALSE;
    }
    PSID sid = reinterpret_cast<unsigned char*>(buffer) + sizeof(TOKEN_USER);
    if (!CreateWellKnownSid(WinLocalSystemSid, nullptr, sid, &sidSize))
      return FALSE;
    user->User.Sid = sid;
    user->User.Attributes = 0;
    return TRUE;
  }
  using Function = BOOL(WINAPI*)(HANDLE, TOKEN_INFORMATION_CLASS, LPVOID, DWORD, PDWORD);
  static const auto system = real<Function>(L"advapi32.dll", "GetTokenInformation");
  return system(token, kind, buffer, size, needed);
}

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

HLOCAL WINAPI localFree(HLOCAL memory) {
  if (memory) {
    const SIZE_T size = LocalSize(memory);
    const auto* bytes = static_cast<const unsigned char*>(memory);
    bool zero = true;
    for (SIZE_T i = 0; i < size && zero; ++i)
      zero = bytes[i] == 0;
    ++(zero ? g_releases.wiped : g_releases.unwiped);
    if (memory == g_watched) {
      const auto* watched = static_cast<const unsigned char*>(memory);
      g_watchedRelease = 1;
      for (std::size_t i = 0; i < g_watchedSize; ++i) {
        if (watched[i] != 0)
          g_watchedRelease = 0;
      }
      g_watched = nullptr;
    }
  }
  static const auto system = real<HLOCAL(WINAPI*)(HLOCAL)>(L"kernel32.dll", "LocalFree");
  return system(memory);
}

}  // namespace

const PowerParameters* lastPowerRegistration() {
  return g_power;
}

int activePowerRegistrations() {
  return g_activePower;
}

const AddressRegistration* lastAddressRegistration() {
  return g_addressRegistered ? &g_address : nullptr;
}

int activeAddressRegistrations() {
  return g_activeAddress;
}

ULONG lastShellExecuteMask() {
  return g_shellMask;
}

DWORD lastPipeOpenFlags() {
  return g_pipeOpenFlags;
}

void setAwaitGreeting(bool on) {
  g_awaitGreeting = on;
  if (!on)
    return;
  g_unreadAtIdentity = 0;
  g_identityQueries = 0;
  g_unreadAtOwnerQuery = 0;
  g_ownerQueries = 0;
}

DWORD bytesUnreadAtIdentity() {
  return g_unreadAtIdentity;
}

int identityQueries() {
  return g_identityQueries;
}

DWORD bytesUnreadAtOwnerQuery() {
  return g_unreadAtOwnerQuery;
}

int ownerQueries() {
  return g_ownerQueries;
}

void setServiceManager(bool on, DWORD state, DWORD pid, const wchar_t* account, ManagerFault fault) {
  g_serviceManager = on;
  g_serviceState = state;
  g_servicePid = pid;
  g_serviceAccount = account ? account : L"";
  g_managerFault = fault;
  g_serviceRights = 0;
}

void setOwnerQueryFails(bool on) {
  g_ownerQueryFails = on;
}

void setReusedBySystem(DWORD pid) {
  g_reusedBySystem = pid;
  g_reusedProcess = nullptr;
  g_reusedToken = nullptr;
}

std::wstring securityGivenTo(const std::wstring& path) {
  const std::lock_guard guard(g_givenLock);
  const auto given = g_given.find(path);
  return given == g_given.end() ? std::wstring() : given->second;
}

void setFailingSecurityStep(SecurityStep step, DWORD error) {
  g_failingStep = step;
  g_stepError = error;
}

void setPlayedFileSecurity(const std::wstring& sddl) {
  g_playedSecurity = sddl;
}

void setPlayedFileDescriptor(const std::vector<unsigned char>& descriptor) {
  g_playedDescriptor = descriptor;
}

void setPlayedPathSecurity(const std::map<std::wstring, std::wstring>& sddlByPath) {
  g_pathSecurity = sddlByPath;
  g_openedPaths.clear();
}

void setPlayedReparsePoints(const std::map<std::wstring, PlayedReparsePoint>& pointsByPath) {
  g_reparsePoints = pointsByPath;
  g_openedPaths.clear();
}

std::vector<unsigned char> reparseData(DWORD tag, const std::wstring& substitute, DWORD symlinkFlags) {
  const auto length = static_cast<WORD>(substitute.size() * sizeof(wchar_t));
  // The substitute name and its end, then an empty name to show.
  const WORD names[] = {0, length, static_cast<WORD>(length + sizeof(wchar_t)), 0};
  std::vector<unsigned char> body(sizeof names);
  std::memcpy(body.data(), names, sizeof names);
  if (tag == IO_REPARSE_TAG_SYMLINK)
    body.insert(body.end(), reinterpret_cast<const unsigned char*>(&symlinkFlags),
                reinterpret_cast<const unsigned char*>(&symlinkFlags + 1));
  const auto* text = reinterpret_cast<const unsigned char*>(substitute.c_str());
  body.insert(body.end(), text, text + length);
  body.resize(body.size() + 2 * sizeof(wchar_t), 0);
  const auto dataLength = static_cast<WORD>(body.size());
  std::vector<unsigned char> data(8);
  std::memcpy(data.data(), &tag, sizeof tag);
  std::memcpy(data.data() + 4, &dataLength, sizeof dataLength);
  data.insert(data.end(), body.begin(), body.end());
  return data;
}

PlayedReparsePoint junctionTo(const std::wstring& target) {
  return {target, reparseData(IO_REPARSE_TAG_MOUNT_POINT, L"\\??\\" + target)};
}

void setFailingOpens(const std::map<std::wstring, DWORD>& errorByPath) {
  g_failingOpens = errorByPath;
}

void setPlayedDrives(const std::map<std::wstring, std::wstring>& deviceByDrive) {
  g_playedDrives = deviceByDrive;
}

void setFileInformationFails(DWORD error) {
  g_fileInformationError = error;
}

void resetReleases() {
  g_releases = {};
}

Releases releases() {
  return g_releases;
}

void watchRelease(const void* block, std::size_t size) {
  g_watched = block;
  g_watchedSize = size;
  g_watchedRelease = -1;
}

int watchedRelease() {
  return g_watchedRelease;
}

}  // namespace lane::seams

extern "C" {
HPOWERNOTIFY(WINAPI* __imp_RegisterSuspendResumeNotification)
(HANDLE, DWORD) = lane::seams::registerSuspendResume;
BOOL(WINAPI* __imp_UnregisterSuspendResumeNotification)(HPOWERNOTIFY) = lane::seams::unregisterSuspendResume;
BOOL(WINAPI* __imp_ShellExecuteExW)(SHELLEXECUTEINFOW*) = lane::seams::shellExecuteEx;
HANDLE(WINAPI* __imp_CreateFileW)
(LPCWSTR, DWORD, DWORD, LPSECURITY_ATTRIBUTES, DWORD, DWORD, HANDLE) = lane::seams::createFile;
BOOL(WINAPI* __imp_CreateDirectoryW)(LPCWSTR, LPSECURITY_ATTRIBUTES) = lane::seams::createDirectory;
BOOL(WINAPI* __imp_InitializeAcl)(PACL, DWORD, DWORD) = lane::seams::initializeAcl;
BOOL(WINAPI* __imp_AddAccessAllowedAceEx)
(PACL, DWORD, DWORD, DWORD, PSID) = lane::seams::addAccessAllowedAceEx;
BOOL(WINAPI* __imp_SetSecurityDescriptorControl)
(PSECURITY_DESCRIPTOR, SECURITY_DESCRIPTOR_CONTROL,
 SECURITY_DESCRIPTOR_CONTROL) = lane::seams::setDescriptorControl;
BOOL(WINAPI* __imp_GetNamedPipeServerProcessId)(HANDLE, PULONG) = lane::seams::getNamedPipeServerProcessId;
DWORD(WINAPI* __imp_GetSecurityInfo)
(HANDLE, SE_OBJECT_TYPE, SECURITY_INFORMATION, PSID*, PSID*, PACL*, PACL*,
 PSECURITY_DESCRIPTOR*) = lane::seams::getSecurityInfo;
HANDLE(WINAPI* __imp_OpenProcess)(DWORD, BOOL, DWORD) = lane::seams::openProcess;
BOOL(WINAPI* __imp_GetFileInformationByHandle)
(HANDLE, LPBY_HANDLE_FILE_INFORMATION) = lane::seams::getFileInformationByHandle;
BOOL(WINAPI* __imp_GetFileInformationByHandleEx)
(HANDLE, FILE_INFO_BY_HANDLE_CLASS, LPVOID, DWORD) = lane::seams::getFileInformationByHandleEx;
DWORD(WINAPI* __imp_GetFileAttributesW)(LPCWSTR) = lane::seams::getFileAttributes;
DWORD(WINAPI* __imp_QueryDosDeviceW)(LPCWSTR, LPWSTR, DWORD) = lane::seams::queryDosDevice;
BOOL(WINAPI* __imp_DeviceIoControl)
(HANDLE, DWORD, LPVOID, DWORD, LPVOID, DWORD, LPDWORD, LPOVERLAPPED) = lane::seams::deviceIoControl;
BOOL(WINAPI* __imp_OpenProcessToken)(HANDLE, DWORD, PHANDLE) = lane::seams::openProcessToken;
BOOL(WINAPI* __imp_GetTokenInformation)
(HANDLE, TOKEN_INFORMATION_CLASS, LPVOID, DWORD, PDWORD) = lane::seams::getTokenInformation;
SC_HANDLE(WINAPI* __imp_OpenSCManagerW)(LPCWSTR, LPCWSTR, DWORD) = lane::seams::openManager;
SC_HANDLE(WINAPI* __imp_OpenServiceW)(SC_HANDLE, LPCWSTR, DWORD) = lane::seams::openService;
BOOL(WINAPI* __imp_QueryServiceStatusEx)
(SC_HANDLE, SC_STATUS_TYPE, LPBYTE, DWORD, LPDWORD) = lane::seams::queryStatus;
BOOL(WINAPI* __imp_QueryServiceConfigW)
(SC_HANDLE, LPQUERY_SERVICE_CONFIGW, DWORD, LPDWORD) = lane::seams::queryConfig;
BOOL(WINAPI* __imp_CloseServiceHandle)(SC_HANDLE) = lane::seams::closeService;
HLOCAL(WINAPI* __imp_LocalFree)(HLOCAL) = lane::seams::localFree;

// Not imported by name in the headers: the function itself takes the call.
NETIO_STATUS WINAPI NotifyUnicastIpAddressChange(ADDRESS_FAMILY, PUNICAST_IPADDRESS_CHANGE_CALLBACK callback,
                                                 PVOID context, BOOLEAN initial, HANDLE* handle) {
  lane::seams::g_address = {callback, context, initial};
  lane::seams::g_addressRegistered = true;
  ++lane::seams::g_activeAddress;
  *handle = reinterpret_cast<HANDLE>(static_cast<std::uintptr_t>(0xADD7));
  return NO_ERROR;
}

NETIO_STATUS WINAPI CancelMibChangeNotify2(HANDLE) {
  --lane::seams::g_activeAddress;
  return NO_ERROR;
}
}
