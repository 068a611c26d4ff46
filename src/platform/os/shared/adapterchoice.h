#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/os/net.h"

// Which adapter traffic should leave through, decided over an adapter table
// alone, so every system decides alike.
namespace davad::os {

// Matches no adapter.
inline constexpr std::uint32_t kNoAdapterIndex = 0xFFFFFFFF;

// A name or description with a marker of virtual machines, VPNs, tunnels,
// capture drivers, loopback or Bluetooth, in any letter case.
bool isVirtualOrVpnAdapter(const Adapter& adapter);

// The up, physical adapter other than `excluded` with the lowest metric (the
// earlier one on a tie); Ethernet, Wi-Fi and mobile broadband need a gateway.
const Adapter* bestPhysical(const std::vector<Adapter>& table, std::uint32_t excluded);

// Friendly name of the real adapter to bind to, or empty: the default route's
// adapter when it is physical, else the best other one. `bestIndex` is the
// default route's adapter, none when the route lookup failed.
std::wstring choosePhysicalInterface(const std::vector<Adapter>& table,
                                     std::optional<std::uint32_t> bestIndex);

// Friendly name of a physical adapter, only when the default route goes
// through a virtual, VPN or tunnel adapter (or one without a gateway); else empty.
std::wstring chooseBypassInterface(const std::vector<Adapter>& table, std::optional<std::uint32_t> bestIndex);

}  // namespace davad::os
