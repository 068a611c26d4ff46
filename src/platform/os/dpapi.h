#pragma once

#include <functional>
#include <optional>
#include <span>
#include <vector>

namespace davad::os {

using Bytes = std::vector<unsigned char>;

// Seals bytes so that only the current user can open them again (Windows: DPAPI
// without any user interface). nullopt when the system refuses.
std::optional<Bytes> protectForUser(std::span<const unsigned char> plain);

// Takes the opened bytes, which are valid only during the call: a large result
// is read where the system put it, without a copy.
using OpenedReader = std::function<void(std::span<const unsigned char> plain)>;

// Opens what protectForUser sealed for the current user and hands it to `read`;
// false, without a call, for a blob of another user, a damaged blob or
// anything else the system cannot open.
bool unprotectForUser(std::span<const unsigned char> sealed, const OpenedReader& read);

}  // namespace davad::os
