#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

namespace davad::os {

using CrashRestore = void (*)();

// Installs the last-chance handler for a crash (Windows: the unhandled-exception
// filter; elsewhere: SIGSEGV, SIGBUS, SIGILL and SIGFPE). It calls `restore` on
// the crashing thread and then lets the usual crash handling go on.
void installCrashFilter(CrashRestore restore);

// One registry value as the crash-time restore leaves it.
struct RegistryWrite {
  enum class Kind { Number, Text, Remove };
  // Windows: the full key path, "HKEY_CURRENT_USER\..."; the stand-in: the
  // INI file that plays the key.
  std::wstring key;
  std::wstring name;
  Kind kind = Kind::Remove;
  std::uint32_t number = 0;
  std::wstring text;
};

// Held around every change of the client's lasting state (the platform state
// store and the prepared restore). The crash-time restore only tries it: a
// crash while another thread holds it skips the restore instead of waiting.
std::recursive_mutex& stateLock();

// Replaces what runPreparedRestore writes (empty: nothing). Everything the
// restore needs is made here, the keys opened included. Call with stateLock held.
void prepareCrashRestore(const std::vector<RegistryWrite>& writes);

// For a crash handler: writes the prepared values with plain registry calls on
// what prepareCrashRestore made, allocating nothing and waiting for no lock.
// False, with nothing written, while another thread holds stateLock.
bool runPreparedRestore();

}  // namespace davad::os
