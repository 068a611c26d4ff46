#pragma once

#include <cstdint>
#include <string_view>

#include "platform/os/sim.h"

// Test-only control of the stand-in's state. Product code never includes it.
namespace davad::os::sim {

void setFlag(std::string_view name, bool on);
void setSystemUid(std::uint32_t uid);
// A service is a marker file in the root's "services" folder.
void setServiceInstalled(std::string_view name, bool installed);
void setProcessTable(const std::vector<SimProcess>& processes);

}  // namespace davad::os::sim
