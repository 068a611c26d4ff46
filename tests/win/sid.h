#pragma once

#include <string>

// SIDs in their string form ("S-1-5-18"), for rows that compare descriptors.
namespace lane {

// The string form of the SID at `sid` (a PSID); empty when it has none.
std::wstring sidText(void* sid);
// The current user's.
std::wstring userSid();
// The DACL, in SDDL, that the client hands what it creates: protected, full
// access for the user, the system and Administrators alone, passed down to
// what is made in a folder.
std::wstring ownerOnlyDacl(bool folder);

}  // namespace lane
