#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace davad::os {

// True when the process token is elevated; false also when it cannot be read.
bool processIsElevated();

// True when the service manager knows the service `name`.
bool serviceExists(const std::wstring& name);

// A started process to wait for; 0 means "no handle".
using ProcessHandle = std::uintptr_t;

// Outcome of an elevated start: `error` is the system's error code when it
// did not start. A started program may come without a process handle.
struct ElevatedStart {
  bool started = false;
  std::uint32_t error = 0;
  ProcessHandle process = 0;
};

// Runs `file` with the command-line `parameters` through the elevation prompt,
// hidden, and waits only until the system has handed the program over.
ElevatedStart startElevated(const std::wstring& file, const std::wstring& parameters);

// Whether the process has ended, and then its exit code (empty when unreadable).
struct ProcessExit {
  bool ended = false;
  std::optional<std::uint32_t> code;
};

// Looks without waiting.
ProcessExit pollExit(ProcessHandle process);

// Releases the handle; the process itself goes on running.
void closeProcess(ProcessHandle process);

}  // namespace davad::os
