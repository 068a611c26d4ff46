#include "platform/os/crash.h"
#include "runner.h"

// clang-format off
#include <winsock2.h>
#include <windows.h>
// clang-format on

namespace {

int g_restores = 0;
int g_earlierFilterCalls = 0;

void restore() {
  ++g_restores;
}

LONG WINAPI earlierFilter(EXCEPTION_POINTERS*) {
  ++g_earlierFilterCalls;
  return EXCEPTION_EXECUTE_HANDLER;
}

// Hands a made-up access violation to whatever filter is installed, as the
// system does for an exception nobody handled.
LONG deliverCrash() {
  const LPTOP_LEVEL_EXCEPTION_FILTER current = SetUnhandledExceptionFilter(nullptr);
  SetUnhandledExceptionFilter(current);
  EXCEPTION_RECORD record{};
  record.ExceptionCode = EXCEPTION_ACCESS_VIOLATION;
  CONTEXT context{};
  EXCEPTION_POINTERS pointers{&record, &context};
  return current ? current(&pointers) : EXCEPTION_CONTINUE_SEARCH;
}

void filterRestoresAndChains(lane::Check& check) {
  const LPTOP_LEVEL_EXCEPTION_FILTER before = SetUnhandledExceptionFilter(earlierFilter);
  davad::os::installCrashFilter(restore);
  LONG verdict = deliverCrash();
  check.expect(g_restores == 1, "the restore hook ran " + std::to_string(g_restores) + " times");
  check.expect(g_earlierFilterCalls == 1,
               "the earlier filter ran " + std::to_string(g_earlierFilterCalls) + " times");
  check.expect(verdict == EXCEPTION_EXECUTE_HANDLER, "the earlier filter's verdict was lost");

  // Installed twice, the filter must still end at the earlier one, not loop on itself.
  davad::os::installCrashFilter(restore);
  verdict = deliverCrash();
  check.expect(g_restores == 2 && g_earlierFilterCalls == 2, "a second installation broke the chain");
  check.expect(verdict == EXCEPTION_EXECUTE_HANDLER, "a second installation lost the earlier verdict");
  SetUnhandledExceptionFilter(before);
}

const bool registered = lane::addRows({
    {"crash: the filter runs the restore hook and then the earlier filter", filterRestoresAndChains},
});

}  // namespace
