#pragma once

#include <array>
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

// What keeps the root from holding the stand-in's state. A link there, or a
// folder another user made first in the shared temporary folder, would take
// every write of the stand-in; none of its files is reached below such a root.
enum class RootFault {
  None,          // a real folder of this user with mode 0700 (made so when it was missing)
  Unmade,        // missing, and it could not be made
  Link,          // a link stands at the name, wherever it leads
  NotAFolder,    // a file, a pipe or a device stands at the name
  Foreign,       // a folder of another user
  OpenToOthers,  // a folder whose mode is not 0700
};
RootFault rootFault();

// The entries of the root. A file is read (bounded), appended to or replaced
// only as a regular file, never through a link and never waiting on a pipe;
// a folder is entered only as a real folder.
inline constexpr std::string_view kShellLog = "shell.log";
inline constexpr std::string_view kProtectionUid = "protection-uid";
inline constexpr std::string_view kProxyAnnouncements = "proxy-announcements.log";
inline constexpr std::string_view kAdapters = "adapters.tsv";
inline constexpr std::string_view kBestInterface = "best-interface";
inline constexpr std::string_view kProcesses = "processes.tsv";
inline constexpr std::string_view kSystemUid = "system-uid";
inline constexpr std::string_view kFlags = "flags";
inline constexpr std::string_view kServices = "services";
// The registry's keys, an INI file each.
inline constexpr std::string_view kRegistry = "registry";

struct Entry {
  std::string_view name;
  bool folder;
};

inline constexpr std::array kEntries{
    Entry{kShellLog, false},  Entry{kProtectionUid, false}, Entry{kProxyAnnouncements, false},
    Entry{kAdapters, false},  Entry{kBestInterface, false}, Entry{kProcesses, false},
    Entry{kSystemUid, false}, Entry{kFlags, true},          Entry{kServices, true},
    Entry{kRegistry, true},
};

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
