#include "platform/os/crash.h"

#include <signal.h>

#include <iterator>

namespace davad::os {

namespace {

constexpr int kCrashSignals[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE};

CrashRestore g_restore = nullptr;
struct sigaction g_previous[std::size(kCrashSignals)];

void onCrash(int number) {
  // Hand the signal back to whoever handled it before (the default action or a
  // sanitizer): raised again here, it arrives there once this handler returns.
  for (std::size_t i = 0; i < std::size(kCrashSignals); ++i) {
    if (kCrashSignals[i] == number)
      sigaction(number, &g_previous[i], nullptr);
  }
  if (g_restore)
    g_restore();
  raise(number);
}

}  // namespace

void installCrashFilter(CrashRestore restore) {
  g_restore = restore;
  [[maybe_unused]] static const bool installed = [] {
    struct sigaction action {};
    action.sa_handler = onCrash;
    sigemptyset(&action.sa_mask);
    for (std::size_t i = 0; i < std::size(kCrashSignals); ++i)
      sigaction(kCrashSignals[i], &action, &g_previous[i]);
    return true;
  }();
}

}  // namespace davad::os
