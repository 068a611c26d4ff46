#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace davad::os {

// One network adapter with its IPv4 view, as the system lists it.
struct Adapter {
  std::uint32_t index = 0;
  std::wstring description;
  std::wstring friendlyName;
  std::uint32_t type = 0;  // standard interface type: 6 Ethernet, 71 Wi-Fi, 23 PPP, 131 tunnel, ...
  bool up = false;
  bool hasGateway = false;   // an IPv4 gateway is configured
  std::uint32_t metric = 0;  // IPv4 metric
};

// The IPv4 adapters in the system's order; empty when the query failed.
std::vector<Adapter> adapters();

// Index of the adapter that carries the default route (the route to a fixed
// public resolver); no value when there is no route.
std::optional<std::uint32_t> bestInterfaceIndex();

// The system's power event numbers that matter here.
inline constexpr unsigned kPowerSuspend = 4;
inline constexpr unsigned kPowerResumeAutomatic = 18;

// Both callbacks run on a thread of the system, never the caller's.
using PowerCallback = void (*)(void* context, unsigned event);
// `initial` marks the notification some systems send right after subscribing.
using AddressCallback = void (*)(void* context, bool initial);

// A registration with the system; 0 when it failed.
using Subscription = std::uintptr_t;

Subscription subscribePowerEvents(PowerCallback callback, void* context);
void unsubscribePowerEvents(Subscription subscription);
Subscription subscribeAddressChanges(AddressCallback callback, void* context);
// Returns once no callback of the subscription runs any more.
void unsubscribeAddressChanges(Subscription subscription);

}  // namespace davad::os
