#include "platform/os/shared/adapterchoice.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace davad::os {

namespace {

constexpr std::uint32_t kEthernet = 6;
constexpr std::uint32_t kPpp = 23;
constexpr std::uint32_t kVirtual = 53;
constexpr std::uint32_t kWifi = 71;
constexpr std::uint32_t kTunnel = 131;
constexpr std::uint32_t kMobileBroadbandGsm = 243;
constexpr std::uint32_t kMobileBroadbandCdma = 244;

constexpr std::array<std::wstring_view, 21> kMarkers = {
    L"TAP-",      L"Wintun",    L"VodevUVO", L"Hyper-V",  L"vEthernet", L"VMware",    L"VirtualBox",
    L"Bluetooth", L"Radmin",    L"Hamachi",  L"ZeroTier", L"OpenVPN",   L"WireGuard", L"Amnezia",
    L"Kaspersky", L"Tailscale", L"WARP",     L"Happ",     L"Npcap",     L"Loopback",  L"Virtual Adapter"};

wchar_t asciiLower(wchar_t c) {
  return (c >= L'A' && c <= L'Z') ? static_cast<wchar_t>(c - L'A' + L'a') : c;
}

// The markers are ASCII, so folding ASCII letters is enough.
bool containsFolded(std::wstring_view text, std::wstring_view marker) {
  const auto same = [](wchar_t a, wchar_t b) { return asciiLower(a) == asciiLower(b); };
  return std::search(text.begin(), text.end(), marker.begin(), marker.end(), same) != text.end();
}

bool isCandidateType(const Adapter& adapter) {
  switch (adapter.type) {
    case kPpp:
      return true;
    case kEthernet:
    case kWifi:
    case kMobileBroadbandGsm:
    case kMobileBroadbandCdma:
      return adapter.hasGateway;
    default:
      return false;
  }
}

bool isTunnelType(const Adapter& adapter) {
  return adapter.type == kVirtual || adapter.type == kTunnel;
}

bool routesOut(const Adapter& adapter) {
  return adapter.hasGateway || adapter.type == kPpp;
}

}  // namespace

bool isVirtualOrVpnAdapter(const Adapter& adapter) {
  return std::any_of(kMarkers.begin(), kMarkers.end(), [&](std::wstring_view marker) {
    return containsFolded(adapter.description, marker) || containsFolded(adapter.friendlyName, marker);
  });
}

const Adapter* bestPhysical(const std::vector<Adapter>& table, std::uint32_t excluded) {
  const Adapter* best = nullptr;
  for (const Adapter& adapter : table) {
    if (!isCandidateType(adapter) || adapter.index == excluded || !adapter.up ||
        isVirtualOrVpnAdapter(adapter))
      continue;
    if (!best || adapter.metric < best->metric)
      best = &adapter;
  }
  return best;
}

std::wstring choosePhysicalInterface(const std::vector<Adapter>& table,
                                     std::optional<std::uint32_t> bestIndex) {
  if (table.empty())
    return {};
  const Adapter* choice = nullptr;
  if (!bestIndex) {
    choice = bestPhysical(table, kNoAdapterIndex);
  } else {
    const auto hit = std::find_if(table.begin(), table.end(),
                                  [&](const Adapter& adapter) { return adapter.index == *bestIndex; });
    if (hit != table.end() && !isTunnelType(*hit) && hit->up && routesOut(*hit) &&
        !isVirtualOrVpnAdapter(*hit))
      choice = &*hit;
    else
      choice = bestPhysical(table, *bestIndex);
  }
  return choice ? choice->friendlyName : std::wstring();
}

std::wstring chooseBypassInterface(const std::vector<Adapter>& table,
                                   std::optional<std::uint32_t> bestIndex) {
  if (!bestIndex || table.empty())
    return {};
  // With the same index listed twice, the last entry counts.
  const auto last = std::find_if(table.rbegin(), table.rend(),
                                 [&](const Adapter& adapter) { return adapter.index == *bestIndex; });
  const Adapter* candidate = bestPhysical(table, *bestIndex);
  if (last == table.rend() || !candidate)
    return {};
  if (isTunnelType(*last) || isVirtualOrVpnAdapter(*last))
    return candidate->friendlyName;
  if (routesOut(*last))
    return {};
  return candidate->friendlyName;
}

}  // namespace davad::os
