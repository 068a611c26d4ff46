#include "platform/os/crash.h"

// clang-format off
#include <winsock2.h>
#include <windows.h>
// clang-format on

namespace davad::os {

namespace {

CrashRestore g_restore = nullptr;

LONG WINAPI crashFilter(EXCEPTION_POINTERS*) {
  if (g_restore)
    g_restore();
  return EXCEPTION_CONTINUE_SEARCH;
}

}  // namespace

void installCrashFilter(CrashRestore restore) {
  g_restore = restore;
  SetUnhandledExceptionFilter(crashFilter);
}

}  // namespace davad::os
