#include "platform/os/net.h"

// clang-format off
#include <winsock2.h>
#include <windows.h>
#include <ws2ipdef.h>
#include <iphlpapi.h>
// clang-format on

#include <mutex>

// Older SDK headers lack the callback form of the suspend/resume registration.
#ifndef DEVICE_NOTIFY_CALLBACK
#define DEVICE_NOTIFY_CALLBACK 2
typedef ULONG CALLBACK DEVICE_NOTIFY_CALLBACK_ROUTINE(PVOID Context, ULONG Type, PVOID Setting);
typedef DEVICE_NOTIFY_CALLBACK_ROUTINE* PDEVICE_NOTIFY_CALLBACK_ROUTINE;
typedef struct _DEVICE_NOTIFY_SUBSCRIBE_PARAMETERS {
  PDEVICE_NOTIFY_CALLBACK_ROUTINE Callback;
  PVOID Context;
} DEVICE_NOTIFY_SUBSCRIBE_PARAMETERS, *PDEVICE_NOTIFY_SUBSCRIBE_PARAMETERS;
#endif

namespace davad::os {

namespace {

// A public resolver (77.88.8.8); the route to it is the default route.
constexpr u_long kReferenceDestination = 0x4D580808;

constexpr ULONG kAdapterFlags =
    GAA_FLAG_SKIP_ANYCAST | GAA_FLAG_SKIP_MULTICAST | GAA_FLAG_SKIP_DNS_SERVER | GAA_FLAG_INCLUDE_GATEWAYS;

// The system keeps using the parameters while the registration lasts, and
// unregistering does not wait for a callback that already runs: the record
// outlives its registration, and `active` under `lock` keeps a late callback
// away from the context.
struct PowerRegistration {
  DEVICE_NOTIFY_SUBSCRIBE_PARAMETERS parameters{};
  PowerCallback callback = nullptr;
  void* context = nullptr;
  HPOWERNOTIFY handle = nullptr;
  std::mutex lock;
  bool active = true;
};

struct AddressRegistration {
  AddressCallback callback = nullptr;
  void* context = nullptr;
  HANDLE handle = nullptr;
};

ULONG CALLBACK onPowerEvent(PVOID context, ULONG type, PVOID) {
  auto* registration = static_cast<PowerRegistration*>(context);
  const std::lock_guard guard(registration->lock);
  if (registration->active)
    registration->callback(registration->context, type);
  return 0;
}

VOID NETIOAPI_API_ onAddressChange(PVOID context, PMIB_UNICASTIPADDRESS_ROW, MIB_NOTIFICATION_TYPE type) {
  const auto* registration = static_cast<AddressRegistration*>(context);
  registration->callback(registration->context, type == MibInitialNotification);
}

}  // namespace

std::vector<Adapter> adapters() {
  ULONG size = 32768;
  std::vector<unsigned char> buffer;
  ULONG result = ERROR_BUFFER_OVERFLOW;
  for (int call = 0; call < 3 && result == ERROR_BUFFER_OVERFLOW; ++call) {
    buffer.resize(size);
    result = GetAdaptersAddresses(AF_INET, kAdapterFlags, nullptr,
                                  reinterpret_cast<IP_ADAPTER_ADDRESSES*>(buffer.data()), &size);
  }
  std::vector<Adapter> table;
  if (result != NO_ERROR)
    return table;
  for (auto* a = reinterpret_cast<const IP_ADAPTER_ADDRESSES*>(buffer.data()); a; a = a->Next) {
    Adapter adapter;
    adapter.index = a->IfIndex;
    adapter.description = a->Description ? a->Description : L"";
    adapter.friendlyName = a->FriendlyName ? a->FriendlyName : L"";
    adapter.type = a->IfType;
    adapter.up = a->OperStatus == IfOperStatusUp;
    adapter.hasGateway = a->FirstGatewayAddress != nullptr;
    adapter.metric = a->Ipv4Metric;
    table.push_back(std::move(adapter));
  }
  return table;
}

std::optional<std::uint32_t> bestInterfaceIndex() {
  DWORD index = 0;
  if (GetBestInterface(htonl(kReferenceDestination), &index) != NO_ERROR)
    return std::nullopt;
  return index;
}

Subscription subscribePowerEvents(PowerCallback callback, void* context) {
  auto* registration = new PowerRegistration;
  registration->parameters.Callback = onPowerEvent;
  registration->parameters.Context = registration;
  registration->callback = callback;
  registration->context = context;
  registration->handle = RegisterSuspendResumeNotification(&registration->parameters, DEVICE_NOTIFY_CALLBACK);
  if (!registration->handle) {
    delete registration;
    return 0;
  }
  return reinterpret_cast<Subscription>(registration);
}

void unsubscribePowerEvents(Subscription subscription) {
  if (subscription == 0)
    return;
  auto* registration = reinterpret_cast<PowerRegistration*>(subscription);
  UnregisterSuspendResumeNotification(registration->handle);
  const std::lock_guard guard(registration->lock);
  registration->active = false;
  // Deliberately never freed: a callback may still enter after this.
}

Subscription subscribeAddressChanges(AddressCallback callback, void* context) {
  auto* registration = new AddressRegistration{callback, context, nullptr};
  if (NotifyUnicastIpAddressChange(AF_UNSPEC, onAddressChange, registration, FALSE, &registration->handle) !=
      NO_ERROR) {
    delete registration;
    return 0;
  }
  return reinterpret_cast<Subscription>(registration);
}

void unsubscribeAddressChanges(Subscription subscription) {
  if (subscription == 0)
    return;
  auto* registration = reinterpret_cast<AddressRegistration*>(subscription);
  // Waits for a callback in progress, so the registration can go.
  CancelMibChangeNotify2(registration->handle);
  delete registration;
}

}  // namespace davad::os
