#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/os/net.h"
#include "platform/os/sim.h"

// Test-only control of the stand-in's state. Product code never includes it.
namespace davad::os::sim {

void setFlag(std::string_view name, bool on);
void setSystemUid(std::uint32_t uid);
// A service is a marker file in the root's "services" folder.
void setServiceInstalled(std::string_view name, bool installed);
void setProcessTable(const std::vector<SimProcess>& processes);

// Proxy-change announcements so far, oldest first: "settings-changed", "refresh".
std::vector<std::string> proxyAnnouncements();
void clearProxyAnnouncements();

// What the shell asked of the system so far, oldest first: "restrict-library-search",
// "trim-working-set", "dark-title-bar window|none RRGGBB".
std::vector<std::string> shellRequests();
void clearShellRequests();

// Data protection acts for user `uid`; nullopt returns to the real user.
void setProtectionUid(std::optional<std::uint32_t> uid);

// The adapter table, and the adapter of the default route (none: the route
// lookup fails). Names must not hold tabs or line feeds.
void setAdapters(const std::vector<Adapter>& table);
void setBestInterface(std::optional<std::uint32_t> index);

// The subscriptions to power events and address changes held now.
std::size_t subscriptionCount();

// Deliver an event to every subscription from a thread of the stand-in's
// own, as the system would; they return once it was delivered.
void firePowerEvent(unsigned event);
void fireAddressChange(bool initial = false);

}  // namespace davad::os::sim
