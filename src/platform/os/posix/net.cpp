#include "platform/os/net.h"

#include <algorithm>
#include <mutex>
#include <sstream>
#include <thread>

#include "platform/os/posix/simfile_p.h"
#include "platform/os/posix/utf8_p.h"
#include "platform/os/simcontrol.h"

// The stand-in keeps the adapter table in "adapters.tsv" below its root, one
// adapter a line: index, type, up, gateway, metric, description and friendly
// name, separated by tabs, names in UTF-8. "best-interface" holds the index of
// the default route's adapter; without it the route lookup fails.
namespace davad::os {

namespace {

std::optional<Adapter> parseAdapter(const std::string& line) {
  std::vector<std::string> fields;
  std::istringstream row(line);
  for (std::string field; std::getline(row, field, '\t');)
    fields.push_back(field);
  if (fields.size() != 7)
    return std::nullopt;
  try {
    Adapter adapter;
    adapter.index = static_cast<std::uint32_t>(std::stoul(fields[0]));
    adapter.type = static_cast<std::uint32_t>(std::stoul(fields[1]));
    adapter.up = fields[2] == "1";
    adapter.hasGateway = fields[3] == "1";
    adapter.metric = static_cast<std::uint32_t>(std::stoul(fields[4]));
    adapter.description = utf8::toWide(fields[5]);
    adapter.friendlyName = utf8::toWide(fields[6]);
    return adapter;
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

// Like the system, the stand-in calls back on threads of its own; these are
// the live subscriptions. Delivery holds the lock, so unsubscribing waits for
// a callback that is running.
struct Subscriber {
  PowerCallback power = nullptr;
  AddressCallback address = nullptr;
  void* context = nullptr;
};

std::mutex& subscribersLock() {
  static std::mutex lock;
  return lock;
}

std::vector<Subscriber*>& subscribers() {
  static std::vector<Subscriber*> list;
  return list;
}

Subscription subscribe(Subscriber* subscriber) {
  const std::lock_guard guard(subscribersLock());
  subscribers().push_back(subscriber);
  return reinterpret_cast<Subscription>(subscriber);
}

void unsubscribe(Subscription subscription) {
  if (subscription == 0)
    return;
  auto* subscriber = reinterpret_cast<Subscriber*>(subscription);
  {
    const std::lock_guard guard(subscribersLock());
    std::erase(subscribers(), subscriber);
  }
  delete subscriber;
}

template <typename Deliver>
void deliverOnOtherThread(Deliver deliver) {
  std::thread([&] {
    const std::lock_guard guard(subscribersLock());
    for (const Subscriber* subscriber : subscribers())
      deliver(*subscriber);
  }).join();
}

}  // namespace

std::vector<Adapter> adapters() {
  std::vector<Adapter> table;
  for (const std::string& line : sim::readLines(sim::kAdapters)) {
    if (auto adapter = parseAdapter(line))
      table.push_back(std::move(*adapter));
  }
  return table;
}

std::optional<std::uint32_t> bestInterfaceIndex() {
  return sim::readNumber(sim::kBestInterface);
}

Subscription subscribePowerEvents(PowerCallback callback, void* context) {
  return subscribe(new Subscriber{callback, nullptr, context});
}

void unsubscribePowerEvents(Subscription subscription) {
  unsubscribe(subscription);
}

Subscription subscribeAddressChanges(AddressCallback callback, void* context) {
  return subscribe(new Subscriber{nullptr, callback, context});
}

void unsubscribeAddressChanges(Subscription subscription) {
  unsubscribe(subscription);
}

namespace sim {

void setAdapters(const std::vector<Adapter>& table) {
  std::ostringstream file;
  for (const Adapter& a : table) {
    file << a.index << '\t' << a.type << '\t' << a.up << '\t' << a.hasGateway << '\t' << a.metric << '\t'
         << utf8::fromWide(a.description) << '\t' << utf8::fromWide(a.friendlyName) << '\n';
  }
  replaceFile(kAdapters, file.str());
}

void setBestInterface(std::optional<std::uint32_t> index) {
  writeNumber(kBestInterface, index);
}

std::size_t subscriptionCount() {
  const std::lock_guard guard(subscribersLock());
  return subscribers().size();
}

void firePowerEvent(unsigned event) {
  deliverOnOtherThread([event](const Subscriber& subscriber) {
    if (subscriber.power)
      subscriber.power(subscriber.context, event);
  });
}

void fireAddressChange(bool initial) {
  deliverOnOtherThread([initial](const Subscriber& subscriber) {
    if (subscriber.address)
      subscriber.address(subscriber.context, initial);
  });
}

}  // namespace sim

}  // namespace davad::os
