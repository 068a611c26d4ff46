#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// State of the stand-in for the operating-system services on systems other
// than Windows. Everything lives below one folder so tests can observe it.
namespace davad::os::sim {

// DAVAD_SIM_ROOT when set, else a per-user folder in the temporary directory.
std::string root();

// A named switch of the stand-in ("elevated", "dpapi-fail", ...): a marker
// file in the "flags" folder of the root.
bool flag(std::string_view name);

// The user id that counts as the system account (the service's identity):
// the number in the root's "system-uid" file, else 0.
std::uint32_t systemUid();

// A row of the stand-in's process table: an empty path cannot be read, an
// empty title means the process has no window.
struct SimProcess {
  std::uint32_t pid = 0;
  std::wstring exeName;
  std::wstring imagePath;
  std::wstring windowTitle;
};

// The table in the root's "processes.tsv"; empty when there is none (no snapshot).
std::optional<std::vector<SimProcess>> processTable();

}  // namespace davad::os::sim
