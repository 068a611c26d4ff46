// Power: the suspend/resume registration is kept and never made, so a row
// can call its callback as the system would on a sleep or a wake, which Wine
// never does. Unlike Windows, nothing but a row ever calls it.
#include "seams_shared.h"

namespace lane::seams {

namespace {

const PowerParameters* g_power = nullptr;
int g_activePower = 0;

HPOWERNOTIFY WINAPI registerSuspendResume(HANDLE recipient, DWORD) {
  g_power = static_cast<const PowerParameters*>(recipient);
  ++g_activePower;
  return reinterpret_cast<HPOWERNOTIFY>(static_cast<std::uintptr_t>(0x5EA7));
}

BOOL WINAPI unregisterSuspendResume(HPOWERNOTIFY) {
  --g_activePower;
  return TRUE;
}

}  // namespace

const PowerParameters* lastPowerRegistration() {
  return g_power;
}

int activePowerRegistrations() {
  return g_activePower;
}

}  // namespace lane::seams

extern "C" {
HPOWERNOTIFY(WINAPI* __imp_RegisterSuspendResumeNotification)
(HANDLE, DWORD) = lane::seams::registerSuspendResume;
BOOL(WINAPI* __imp_UnregisterSuspendResumeNotification)(HPOWERNOTIFY) = lane::seams::unregisterSuspendResume;
}
