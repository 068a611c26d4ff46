#pragma once

#include <cstddef>
#include <cstdint>

// clang-format off
#include <winsock2.h>
#include <windows.h>
#include <ws2ipdef.h>
#include <iphlpapi.h>
// clang-format on

// Calls into the system that the lane replaces at link time (by defining the
// import pointer, or the function itself where the headers do not import it),
// to see what the code under test asked for, to drive a callback that Wine
// never makes, or to play a system that Wine cannot be. Each passes through to
// the system unless a row turns it on.
namespace lane::seams {

// The parameters of the latest suspend/resume registration, as the system keeps them.
struct PowerParameters {
  ULONG(CALLBACK* callback)(PVOID context, ULONG type, PVOID setting);
  PVOID context;
};
const PowerParameters* lastPowerRegistration();
int activePowerRegistrations();

// The latest address-change registration, which the system never calls here.
struct AddressRegistration {
  PUNICAST_IPADDRESS_CHANGE_CALLBACK callback;
  PVOID context;
  BOOLEAN initialNotification;
};
const AddressRegistration* lastAddressRegistration();
int activeAddressRegistrations();

// The mask of the latest shell start; the start itself goes through to the system.
ULONG lastShellExecuteMask();

// The flags of the latest CreateFileW on a path below "\\.\pipe\".
DWORD lastPipeOpenFlags();

// Identifying a pipe's server: the bytes its server had written and nobody
// had read yet when the client asked for its process and for the pipe's
// owner. With `awaitGreeting`, the first question waits (at most 5 s) until
// the server has written something.
void setAwaitGreeting(bool on);
DWORD bytesUnreadAtIdentity();
int identityQueries();
DWORD bytesUnreadAtOwnerQuery();
int ownerQueries();

// Who owns a kernel object, as GetSecurityInfo reports it: Wine makes every
// object's owner the one user it runs as.
enum class Owner { Real, LocalSystem, Administrators, Unreadable };
void setObjectOwner(Owner owner);

// Token queries answer that every process runs as LocalSystem.
void setEveryoneSystem(bool on);

// Other processes cannot be opened, as for a client without the rights to
// read a service's token; the service manager then answers for the service
// with the process id and start account given here (empty account: the
// manager knows no such service).
void setServiceManager(bool on, DWORD servicePid, const wchar_t* account);

// What LocalFree released since the last reset: blocks whose every byte was
// zero, and blocks that still held something.
struct Releases {
  int wiped = 0;
  int unwiped = 0;
};
void resetReleases();
Releases releases();
// The system may keep more than it hands out: `size` bytes at `block` are
// watched. -1 while the block was not released, 0 when it was released with
// something left in those bytes, 1 when they were all zero.
void watchRelease(const void* block, std::size_t size);
int watchedRelease();

}  // namespace lane::seams
