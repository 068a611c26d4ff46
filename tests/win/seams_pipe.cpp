// Pipes: a client's open of a pipe is judged against the pipe's DACL, as
// Windows judges it and Wine does not; the questions for a pipe's server
// process and for its owner note the bytes still unread when they were
// asked (waiting for the server's greeting when a row awaits it), and the
// owner question fails while a row says so. Otherwise the system answers.
#include "seams_shared.h"

#include <atomic>
#include <cwchar>

namespace lane::seams {

namespace {

std::atomic<DWORD> g_pipeOpenFlags{0};
bool g_awaitGreeting = false;
DWORD g_unreadAtIdentity = 0;
int g_identityQueries = 0;
DWORD g_unreadAtOwnerQuery = 0;
int g_ownerQueries = 0;
bool g_ownerQueryFails = false;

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

}  // namespace

bool isPipePath(LPCWSTR path) {
  return path && std::wcsncmp(path, L"\\\\.\\pipe\\", 9) == 0;
}

HANDLE openPipe(LPCWSTR path, DWORD access, DWORD share, LPSECURITY_ATTRIBUTES security, DWORD disposition,
                DWORD flags, HANDLE templateFile) {
  g_pipeOpenFlags = flags;
  using Function = HANDLE(WINAPI*)(LPCWSTR, DWORD, DWORD, LPSECURITY_ATTRIBUTES, DWORD, DWORD, HANDLE);
  static const auto system = real<Function>(L"kernel32.dll", "CreateFileW");
  // Wine opens a pipe whatever its DACL says: the open is made with the
  // right to read the descriptor too, and judged against it afterwards.
  const HANDLE opened =
      system(path, access | READ_CONTROL, share, security, disposition, flags, templateFile);
  if (opened == INVALID_HANDLE_VALUE || pipeGrants(opened, access))
    return opened;
  CloseHandle(opened);
  SetLastError(ERROR_ACCESS_DENIED);
  return INVALID_HANDLE_VALUE;
}

DWORD queryOwner(HANDLE object, SE_OBJECT_TYPE type, SECURITY_INFORMATION wanted, PSID* owner, PSID* group,
                 PACL* dacl, PACL* sacl, PSECURITY_DESCRIPTOR* descriptor) {
  ++g_ownerQueries;
  g_unreadAtOwnerQuery = unreadBytes(object);
  if (g_ownerQueryFails)
    return ERROR_ACCESS_DENIED;
  return systemGetSecurityInfo()(object, type, wanted, owner, group, dacl, sacl, descriptor);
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

void setOwnerQueryFails(bool on) {
  g_ownerQueryFails = on;
}

}  // namespace lane::seams

extern "C" {
BOOL(WINAPI* __imp_GetNamedPipeServerProcessId)(HANDLE, PULONG) = lane::seams::getNamedPipeServerProcessId;
}
