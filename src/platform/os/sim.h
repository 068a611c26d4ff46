#pragma once

#include <string>
#include <string_view>

// State of the stand-in for the operating-system services on systems other
// than Windows. Everything lives below one folder so tests can observe it.
namespace davad::os::sim {

// DAVAD_SIM_ROOT when set, else a per-user folder in the temporary directory.
std::string root();

// A named switch of the stand-in ("elevated", "dpapi-fail", ...): a marker
// file in the "flags" folder of the root.
bool flag(std::string_view name);

}  // namespace davad::os::sim
