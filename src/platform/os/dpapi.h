#pragma once

#include <optional>
#include <span>
#include <vector>

namespace davad::os {

using Bytes = std::vector<unsigned char>;

// Seals bytes so that only the current user can open them again (Windows: DPAPI
// without any user interface). nullopt when the system refuses.
std::optional<Bytes> protectForUser(std::span<const unsigned char> plain);

// Opens what protectForUser sealed for the current user; nullopt for a blob of
// another user, a damaged blob or anything else the system cannot open.
std::optional<Bytes> unprotectForUser(std::span<const unsigned char> sealed);

}  // namespace davad::os
