// Processes and tokens: a process number a row names is played as taken over
// by a system process (opening it gives this live process, whose token then
// says LocalSystem), which Wine cannot be; opening a process's token and
// reading its user fail where a row makes that step of building a file's
// security fail. Otherwise the system answers.
#include "seams_shared.h"

namespace lane::seams {

namespace {

DWORD g_reusedBySystem = 0;
HANDLE g_reusedProcess = nullptr;
HANDLE g_reusedToken = nullptr;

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

}  // namespace

void setReusedBySystem(DWORD pid) {
  g_reusedBySystem = pid;
  g_reusedProcess = nullptr;
  g_reusedToken = nullptr;
}

}  // namespace lane::seams

extern "C" {
HANDLE(WINAPI* __imp_OpenProcess)(DWORD, BOOL, DWORD) = lane::seams::openProcess;
BOOL(WINAPI* __imp_OpenProcessToken)(HANDLE, DWORD, PHANDLE) = lane::seams::openProcessToken;
BOOL(WINAPI* __imp_GetTokenInformation)
(HANDLE, TOKEN_INFORMATION_CLASS, LPVOID, DWORD, PDWORD) = lane::seams::getTokenInformation;
}
