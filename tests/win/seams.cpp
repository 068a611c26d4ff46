#include "seams.h"

#include <shellapi.h>

namespace lane::seams {

namespace {

const PowerParameters* g_power = nullptr;
int g_activePower = 0;
ULONG g_shellMask = 0;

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
  using Real = BOOL(WINAPI*)(SHELLEXECUTEINFOW*);
  static const auto real = reinterpret_cast<Real>(
      reinterpret_cast<void*>(GetProcAddress(LoadLibraryW(L"shell32.dll"), "ShellExecuteExW")));
  return real(info);
}

}  // namespace

const PowerParameters* lastPowerRegistration() {
  return g_power;
}

int activePowerRegistrations() {
  return g_activePower;
}

ULONG lastShellExecuteMask() {
  return g_shellMask;
}

}  // namespace lane::seams

extern "C" {
HPOWERNOTIFY(WINAPI* __imp_RegisterSuspendResumeNotification)
(HANDLE, DWORD) = lane::seams::registerSuspendResume;
BOOL(WINAPI* __imp_UnregisterSuspendResumeNotification)(HPOWERNOTIFY) = lane::seams::unregisterSuspendResume;
BOOL(WINAPI* __imp_ShellExecuteExW)(SHELLEXECUTEINFOW*) = lane::seams::shellExecuteEx;
}
