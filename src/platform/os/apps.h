#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace davad::os {

// One process of the system's process snapshot.
struct ProcessEntry {
  std::uint32_t pid = 0;
  std::wstring exeName;
};

// Process id → title of its first visible, owner-less top-level window with
// a non-empty title (at most 255 characters).
std::map<std::uint32_t, std::wstring> windowTitles();

// The running processes in the system's order; empty when no snapshot can be taken.
std::optional<std::vector<ProcessEntry>> processSnapshot();

// Full image path of process `pid`; empty when it cannot be opened or read.
std::optional<std::wstring> imagePath(std::uint32_t pid);

}  // namespace davad::os
