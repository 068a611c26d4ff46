// Network: the unicast address-change registration is kept and never made,
// so a row can call its callback as the system would on a change. Unlike
// Windows, nothing but a row ever calls it, not even for the initial
// notification asked for.
#include "seams_shared.h"

namespace lane::seams {

namespace {

AddressRegistration g_address{};
bool g_addressRegistered = false;
int g_activeAddress = 0;

}  // namespace

const AddressRegistration* lastAddressRegistration() {
  return g_addressRegistered ? &g_address : nullptr;
}

int activeAddressRegistrations() {
  return g_activeAddress;
}

}  // namespace lane::seams

extern "C" {
// Not imported by name in the headers: the function itself takes the call.
NETIO_STATUS WINAPI NotifyUnicastIpAddressChange(ADDRESS_FAMILY, PUNICAST_IPADDRESS_CHANGE_CALLBACK callback,
                                                 PVOID context, BOOLEAN initial, HANDLE* handle) {
  lane::seams::g_address = {callback, context, initial};
  lane::seams::g_addressRegistered = true;
  ++lane::seams::g_activeAddress;
  *handle = reinterpret_cast<HANDLE>(static_cast<std::uintptr_t>(0xADD7));
  return NO_ERROR;
}

NETIO_STATUS WINAPI CancelMibChangeNotify2(HANDLE) {
  --lane::seams::g_activeAddress;
  return NO_ERROR;
}
}
