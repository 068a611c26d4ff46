#include <algorithm>
#include <atomic>
#include <string>

#include "platform/os/net.h"
#include "runner.h"
#include "seams.h"

namespace {

void adaptersAndTheDefaultRoute(lane::Check& check) {
  const auto table = davad::os::adapters();
  if (!check.expect(!table.empty(), "no adapters listed"))
    return;
  for (const auto& adapter : table)
    check.expect(adapter.index != 0 && !adapter.friendlyName.empty(),
                 "adapter \"" + lane::narrow(adapter.description) + "\" has no index or name");
  const auto best = davad::os::bestInterfaceIndex();
  if (!best) {
    check.skip("this machine has no default route to look up");
    return;
  }
  check.expect(std::any_of(table.begin(), table.end(), [&](const auto& a) { return a.index == *best; }),
               "the default route's adapter " + std::to_string(*best) + " is not listed");
}

std::atomic<int> g_powerCalls{0};

void countPower(void*, unsigned) {
  ++g_powerCalls;
}

void lateResumeCallbackIsHarmless(lane::Check& check) {
  g_powerCalls = 0;
  const auto subscription = davad::os::subscribePowerEvents(countPower, nullptr);
  const auto* system = lane::seams::lastPowerRegistration();
  if (!check.expect(subscription != 0 && system, "registration failed"))
    return;
  system->callback(system->context, davad::os::kPowerResumeAutomatic, nullptr);
  check.expect(g_powerCalls == 1,
               "a resume reached the subscriber " + std::to_string(g_powerCalls) + " times");
  davad::os::unsubscribePowerEvents(subscription);
  check.expect(lane::seams::activePowerRegistrations() == 0, "the registration was left with the system");
  // The system may still be in the callback, or enter it, after unregistering returned.
  system->callback(system->context, davad::os::kPowerResumeAutomatic, nullptr);
  check.expect(g_powerCalls == 1, "a callback after unsubscribing reached the subscriber");
}

std::atomic<int> g_addressCalls{0};
std::atomic<int> g_initialCalls{0};

void countAddress(void*, bool initial) {
  ++g_addressCalls;
  if (initial)
    ++g_initialCalls;
}

// Wine never reports an address change: the seam keeps the registration and
// calls it as the system would.
void addressChanges(lane::Check& check) {
  g_addressCalls = 0;
  g_initialCalls = 0;
  const auto subscription = davad::os::subscribeAddressChanges(countAddress, nullptr);
  const auto* system = lane::seams::lastAddressRegistration();
  if (!check.expect(subscription != 0 && system, "registration failed"))
    return;
  check.expect(!system->initialNotification, "the registration asked for a call at once");
  system->callback(system->context, nullptr, MibAddInstance);
  system->callback(system->context, nullptr, MibInitialNotification);
  check.expect(g_addressCalls == 2 && g_initialCalls == 1, "two changes reached the subscriber as " +
                                                               std::to_string(g_addressCalls) + " calls, " +
                                                               std::to_string(g_initialCalls) + " initial");
  davad::os::unsubscribeAddressChanges(subscription);
  check.expect(lane::seams::activeAddressRegistrations() == 0, "the registration was left with the system");
}

const bool registered = lane::addRows({
    {"net: adapters and the default route's adapter", adaptersAndTheDefaultRoute},
    {"net: a resume callback after unsubscribing reaches nobody", lateResumeCallbackIsHarmless},
    {"net: address changes reach the subscriber", addressChanges},
});

}  // namespace
