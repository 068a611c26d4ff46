#pragma once

#include <cstdint>

// clang-format off
#include <winsock2.h>
#include <windows.h>
// clang-format on

// Calls into the system that the lane replaces at link time (by defining the
// import pointer itself), to see what the code under test asked for or to
// drive a callback that Wine never makes.
namespace lane::seams {

// The parameters of the latest suspend/resume registration, as the system keeps them.
struct PowerParameters {
  ULONG(CALLBACK* callback)(PVOID context, ULONG type, PVOID setting);
  PVOID context;
};
const PowerParameters* lastPowerRegistration();
int activePowerRegistrations();

// The mask of the latest shell start; the start itself goes through to the system.
ULONG lastShellExecuteMask();

}  // namespace lane::seams
