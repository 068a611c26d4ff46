#pragma once

#include <cstdint>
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

// The user id that counts as the system account (the service's identity):
// the number in the root's "system-uid" file, else 0.
std::uint32_t systemUid();

}  // namespace davad::os::sim
