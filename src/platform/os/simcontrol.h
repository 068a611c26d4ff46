#pragma once

#include <string_view>

#include "platform/os/sim.h"

// Test-only control of the stand-in's state. Product code never includes it.
namespace davad::os::sim {

void setFlag(std::string_view name, bool on);

}  // namespace davad::os::sim
