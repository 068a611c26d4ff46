#include <cwctype>
#include <mutex>
#include <optional>
#include <string>

#include "child.h"
#include "platform/os/apps.h"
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

LONG WINAPI quietFilter(EXCEPTION_POINTERS*) {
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

bool debuggerRuns() {
  for (const davad::os::ProcessEntry& process :
       davad::os::processSnapshot().value_or(std::vector<davad::os::ProcessEntry>{})) {
    std::wstring name = process.exeName;
    for (wchar_t& c : name)
      c = static_cast<wchar_t>(std::towlower(c));
    if (name == L"winedbg.exe")
      return true;
  }
  return false;
}

// A process of the lane that crashes with the system's own handling (Wine's
// automatic debugger would wait for ever) just ends, so the lane can end too.
void crashingProcessEndsWithoutADebugger(lane::Check& check) {
  const auto code = lane::runChild(L"crash", lane::kChildWaitMs, CREATE_DEFAULT_ERROR_MODE);
  check.expect(code.has_value(), "a crashing child did not end within 60 s");
  check.expect(!code || *code == EXCEPTION_ACCESS_VIOLATION,
               "a crashing child ended with code " + std::to_string(code.value_or(0)));
  check.expect(!debuggerRuns(), "a debugger was started for the crashing child");
}

// A child that crashes with the lane's own report ends with the exception's
// code, which the row that started it sees.
void childCrashReachesItsRow(lane::Check& check) {
  const auto code = lane::runChild(L"crash-reported", lane::kChildWaitMs);
  check.expect(code == EXCEPTION_ACCESS_VIOLATION,
               "a child's crash ended it with code " + std::to_string(code.value_or(0)));
}

constexpr wchar_t kCrashSubkey[] = L"Software\\DavadLane\\Crash";

std::optional<DWORD> number(const wchar_t* name) {
  DWORD value = 0;
  DWORD size = sizeof value;
  if (RegGetValueW(HKEY_CURRENT_USER, kCrashSubkey, name, RRF_RT_REG_DWORD, nullptr, &value, &size) !=
      ERROR_SUCCESS)
    return std::nullopt;
  return value;
}

std::optional<std::wstring> text(const wchar_t* name) {
  wchar_t value[256];
  DWORD size = sizeof value;
  if (RegGetValueW(HKEY_CURRENT_USER, kCrashSubkey, name, RRF_RT_REG_SZ, nullptr, value, &size) !=
      ERROR_SUCCESS)
    return std::nullopt;
  return std::wstring(value);
}

void clearCrashKey() {
  RegDeleteTreeW(HKEY_CURRENT_USER, kCrashSubkey);
  HKEY key = nullptr;
  RegCreateKeyExW(HKEY_CURRENT_USER, kCrashSubkey, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key, nullptr);
  const wchar_t pac[] = L"http://wpad/wpad.dat";
  RegSetValueExW(key, L"AutoConfigURL", 0, REG_SZ, reinterpret_cast<const BYTE*>(pac), sizeof pac);
  RegCloseKey(key);
}

int g_preparedRuns = 0;

void runPrepared() {
  if (davad::os::runPreparedRestore())
    ++g_preparedRuns;
}

// At crash time the restore writes what was prepared, with plain registry calls.
void crashWritesThePreparedValues(lane::Check& check) {
  using Kind = davad::os::RegistryWrite::Kind;
  clearCrashKey();
  const LPTOP_LEVEL_EXCEPTION_FILTER before = SetUnhandledExceptionFilter(quietFilter);
  davad::os::installCrashFilter(runPrepared);
  {
    const std::lock_guard guard(davad::os::stateLock());
    davad::os::prepareCrashRestore({{lane::kCrashKey, L"ProxyEnable", Kind::Number, 0, {}},
                                    {lane::kCrashKey, L"ProxyServer", Kind::Text, 0, L"corp.example:3128"},
                                    {lane::kCrashKey, L"AutoConfigURL", Kind::Remove, 0, {}}});
  }
  g_preparedRuns = 0;
  deliverCrash();
  check.expect(g_preparedRuns == 1, "the prepared restore ran " + std::to_string(g_preparedRuns) + " times");
  check.expect(number(L"ProxyEnable") == 0u, "ProxyEnable was not written");
  check.expect(text(L"ProxyServer") == L"corp.example:3128", "ProxyServer was not written");
  check.expect(!text(L"AutoConfigURL"), "AutoConfigURL was not removed");

  // Once cleared, a crash writes nothing.
  clearCrashKey();
  {
    const std::lock_guard guard(davad::os::stateLock());
    davad::os::prepareCrashRestore({});
  }
  deliverCrash();
  check.expect(!number(L"ProxyEnable") && text(L"AutoConfigURL"), "a cleared restore still wrote");
  SetUnhandledExceptionFilter(before);
}

// A real crash in a child: with the state lock free the restore runs; held by
// another thread, the restore is skipped and the process still ends at once.
void crashWhileTheLockIsHeldEnds(lane::Check& check) {
  clearCrashKey();
  auto code = lane::runChild(L"crash-restoring", lane::kChildWaitMs);
  check.expect(code == EXCEPTION_ACCESS_VIOLATION,
               "a crash with the lock free ended with code " + std::to_string(code.value_or(0)));
  check.expect(number(L"Restored") == 1u, "a crash with the lock free did not restore");

  clearCrashKey();
  code = lane::runChild(L"crash-restoring-locked", lane::kChildWaitMs);
  check.expect(code.has_value(), "a crash while another thread held the lock did not end within 60 s");
  check.expect(!code || *code == EXCEPTION_ACCESS_VIOLATION,
               "a crash while the lock was held ended with code " + std::to_string(code.value_or(0)));
  check.expect(!number(L"Restored"), "the restore ran while another thread held the lock");
  RegDeleteTreeW(HKEY_CURRENT_USER, kCrashSubkey);
}

const bool registered = lane::addRows({
    {"crash: the filter runs the restore hook and then the earlier filter", filterRestoresAndChains},
    {"crash: a process crashing on its own ends, with no debugger", crashingProcessEndsWithoutADebugger},
    {"crash: a child's crash is seen by the row that started it", childCrashReachesItsRow},
    {"crash: a crash writes the registry values prepared for it", crashWritesThePreparedValues},
    {"crash: a crash while another thread holds the state lock ends at once", crashWhileTheLockIsHeldEnds},
});

}  // namespace
