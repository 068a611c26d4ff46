#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/os/apps.h"

namespace davad::os {

// A running program the user may pick for per-application routing.
struct AppChoice {
  std::wstring exeName;
  std::wstring path;
  std::wstring title;
};

using ImagePathLookup = std::function<std::optional<std::wstring>(std::uint32_t pid)>;

// Offers each user program once: system processes, the client's own programs
// and anything under "C:\Windows\" are left out, a program with a window
// comes with its title and before the windowless ones, and each group is
// sorted by name ignoring case. `imagePath` is asked only for candidates.
std::vector<AppChoice> chooseRunningApps(const std::vector<ProcessEntry>& snapshot,
                                         const std::map<std::uint32_t, std::wstring>& titles,
                                         const ImagePathLookup& imagePath);

}  // namespace davad::os
