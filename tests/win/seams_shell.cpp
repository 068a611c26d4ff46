// Shell: each ShellExecuteExW notes its mask and goes on to the system's own,
// as Windows has it.
#include "seams_shared.h"

#include <shellapi.h>

namespace lane::seams {

namespace {

ULONG g_shellMask = 0;

BOOL WINAPI shellExecuteEx(SHELLEXECUTEINFOW* info) {
  g_shellMask = info->fMask;
  static const auto system = real<BOOL(WINAPI*)(SHELLEXECUTEINFOW*)>(L"shell32.dll", "ShellExecuteExW");
  return system(info);
}

}  // namespace

ULONG lastShellExecuteMask() {
  return g_shellMask;
}

}  // namespace lane::seams

extern "C" {
BOOL(WINAPI* __imp_ShellExecuteExW)(SHELLEXECUTEINFOW*) = lane::seams::shellExecuteEx;
}
