#include "platform/os/apps.h"

#include "platform/os/sim.h"

// The stand-in reads the process table of its root.
namespace davad::os {

std::map<std::uint32_t, std::wstring> windowTitles() {
  std::map<std::uint32_t, std::wstring> titles;
  for (const sim::SimProcess& process : sim::processTable().value_or(std::vector<sim::SimProcess>{})) {
    if (!process.windowTitle.empty())
      titles.try_emplace(process.pid, process.windowTitle.substr(0, 255));
  }
  return titles;
}

std::optional<std::vector<ProcessEntry>> processSnapshot() {
  const auto table = sim::processTable();
  if (!table)
    return std::nullopt;
  std::vector<ProcessEntry> processes;
  for (const sim::SimProcess& process : *table)
    processes.push_back({process.pid, process.exeName});
  return processes;
}

std::optional<std::wstring> imagePath(std::uint32_t pid) {
  for (const sim::SimProcess& process : sim::processTable().value_or(std::vector<sim::SimProcess>{})) {
    if (process.pid == pid && !process.imagePath.empty())
      return process.imagePath;
  }
  return std::nullopt;
}

}  // namespace davad::os
