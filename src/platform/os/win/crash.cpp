#include "platform/os/crash.h"

// clang-format off
#include <winsock2.h>
#include <windows.h>
// clang-format on

#include <atomic>
#include <string_view>

namespace davad::os {

namespace {

CrashRestore g_restore = nullptr;
// The filter installed before ours (a crash reporter, say) still gets its say.
LPTOP_LEVEL_EXCEPTION_FILTER g_previous = nullptr;

// One prepared write, its key already open.
struct PreparedWrite {
  HKEY key = nullptr;
  RegistryWrite write;
};

// Changed only under stateLock; `g_ready` keeps a crash on the preparing
// thread itself (which the recursive lock lets in) away from a half-made list.
std::vector<PreparedWrite> g_prepared;
std::atomic<bool> g_ready{false};

constexpr std::wstring_view kCurrentUser = L"HKEY_CURRENT_USER\\";

HKEY openForWriting(const std::wstring& key) {
  if (key.compare(0, kCurrentUser.size(), kCurrentUser) != 0)
    return nullptr;
  HKEY opened = nullptr;
  if (RegCreateKeyExW(HKEY_CURRENT_USER, key.c_str() + kCurrentUser.size(), 0, nullptr, 0, KEY_SET_VALUE,
                      nullptr, &opened, nullptr) != ERROR_SUCCESS)
    return nullptr;
  return opened;
}

void closeAll() {
  for (PreparedWrite& prepared : g_prepared) {
    if (prepared.key)
      RegCloseKey(prepared.key);
  }
  g_prepared.clear();
}

void apply(const PreparedWrite& prepared) {
  const RegistryWrite& write = prepared.write;
  switch (write.kind) {
    case RegistryWrite::Kind::Number:
      RegSetValueExW(prepared.key, write.name.c_str(), 0, REG_DWORD,
                     reinterpret_cast<const BYTE*>(&write.number), sizeof write.number);
      break;
    case RegistryWrite::Kind::Text:
      RegSetValueExW(prepared.key, write.name.c_str(), 0, REG_SZ,
                     reinterpret_cast<const BYTE*>(write.text.c_str()),
                     static_cast<DWORD>((write.text.size() + 1) * sizeof(wchar_t)));
      break;
    case RegistryWrite::Kind::Remove:
      RegDeleteValueW(prepared.key, write.name.c_str());
      break;
  }
}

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

void prepareCrashRestore(const std::vector<RegistryWrite>& writes) {
  g_ready = false;
  closeAll();
  for (const RegistryWrite& write : writes)
    g_prepared.push_back({openForWriting(write.key), write});
  g_ready = !g_prepared.empty();
}

bool runPreparedRestore() {
  std::unique_lock lock(stateLock(), std::try_to_lock);
  if (!lock.owns_lock() || !g_ready)
    return false;
  for (const PreparedWrite& prepared : g_prepared) {
    if (prepared.key)
      apply(prepared);
  }
  return true;
}

}  // namespace davad::os
