#include "platform/crashrestore.h"

#include <atomic>
#include <cstdlib>
#include <exception>

#include "platform/os/crash.h"

namespace davad::platform {

namespace {

// Taken by exchange only, so the restore runs once even when both handlers fire.
std::atomic<bool> g_emergencyRestore{false};

// Only the values prepared when the proxy was set, with plain registry calls:
// the crash may have come from the heap, the settings objects or the loader.
void restoreOnce() {
  if (g_emergencyRestore.exchange(false))
    os::runPreparedRestore();
}

[[noreturn]] void onTerminate() {
  restoreOnce();
  std::abort();
}

}  // namespace

void installCrashHandler() {
  os::installCrashFilter(restoreOnce);
  std::set_terminate(onTerminate);
}

void setEmergencyProxyRestore(bool armed) {
  g_emergencyRestore.exchange(armed);
}

}  // namespace davad::platform
