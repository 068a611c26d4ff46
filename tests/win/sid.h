#pragma once

#include <string>

// SIDs in their string form ("S-1-5-18"), for rows that compare descriptors.
namespace lane {

// The string form of the SID at `sid` (a PSID); empty when it has none.
std::wstring sidText(void* sid);
// The current user's.
std::wstring userSid();

}  // namespace lane
