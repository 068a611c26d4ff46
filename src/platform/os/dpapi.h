#pragma once

#include <cstddef>
#include <functional>
#include <span>
#include <vector>

namespace davad::os {

using Bytes = std::vector<unsigned char>;

// Where the sealed bytes go: asked once, with their size, for the place to
// write them (null: nowhere). The caller owns the buffer, so a large store is
// copied once.
using SealedRoom = std::function<unsigned char*(std::size_t size)>;

// Seals bytes so that only the current user can open them again (Windows: DPAPI
// without any user interface) and writes them where `room` says. False, with
// `room` never asked, when the system refuses or there is no `room`; false
// too when `room` gives no place. The system's copy is wiped and released on
// every road, also when `room` throws.
bool protectForUser(std::span<const unsigned char> plain, const SealedRoom& room);

// Takes the opened bytes, which are valid only during the call: a large result
// is read where the system put it, without a copy.
using OpenedReader = std::function<void(std::span<const unsigned char> plain)>;

// Opens what protectForUser sealed for the current user and hands it to `read`;
// false, without a call, for a blob of another user, a damaged blob or
// anything else the system cannot open. The opened bytes are wiped and
// released on every road, also when `read` throws.
bool unprotectForUser(std::span<const unsigned char> sealed, const OpenedReader& read);

}  // namespace davad::os
