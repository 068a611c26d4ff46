#include "platform/os/crash.h"

// clang-format off
#include <winsock2.h>
#include <windows.h>
// clang-format on

namespace davad::os {

namespace {

CrashRestore g_restore = nullptr;
// The filter installed before ours (a crash reporter, say) still gets its say.
LPTOP_LEVEL_EXCEPTION_FILTER g_previous = nullptr;

LONG WINAPI crashFilter(EXCEPTION_POINTERS* exception) {
  if (g_restore)
    g_restore();
  return g_previous ? g_previous(exception) : EXCEPTION_CONTINUE_SEARCH;
}

}  // namespace

void installCrashFilter(CrashRestore restore) {
  g_restore = restore;
  const LPTOP_LEVEL_EXCEPTION_FILTER previous = SetUnhandledExceptionFilter(crashFilter);
  // A second call must not make the filter its own predecessor.
  if (previous != crashFilter)
    g_previous = previous;
}

}  // namespace davad::os
