#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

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
// the system unless a row turns it on. Each part of the system is played in a
// file of its own, seams_*.cpp.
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

// The flags of the latest CreateFileW on a path below "\\.\pipe\". Such
// an open is refused, as Windows refuses it and Wine does not, when the pipe's
// DACL withholds a right that was asked for.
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

// The call of the played service manager that fails: opening the manager
// (it cannot be reached), or the question for the service's status or for its
// configuration.
enum class ManagerFault { None, OpenManager, QueryStatus, QueryConfig };

// The service manager as the rows play it: while on, it knows the service
// "VodevUVOService" in `state` under process `pid`, configured to start as
// `account` (empty: it knows no such service), and `fault` fails. Like the
// system, it opens the manager and the service only for the rights a
// standard user has there (failing with ERROR_ACCESS_DENIED otherwise), and
// answers a question about the service only where the service was opened
// with the right for it. Off, the calls go to Wine's own manager, which
// knows no such service.
void setServiceManager(bool on, DWORD state = SERVICE_RUNNING, DWORD pid = 0,
                       const wchar_t* account = nullptr, ManagerFault fault = ManagerFault::None);

// While on, the question for a pipe's owner (GetSecurityInfo) fails.
void setOwnerQueryFails(bool on);

// The process number `pid` now belongs to a system process: opening it gives
// a live process whose token says LocalSystem. 0 turns it off.
void setReusedBySystem(DWORD pid);

// The security handed to the latest CreateFileW that may create `path`, or
// to the latest CreateDirectoryW of it: its DACL in SDDL ("D:P(A;;FA;;;SY)"),
// "none" for null attributes, empty when no such call was made.
std::wstring securityGivenTo(const std::wstring& path);

// A step of building a file's security that fails with `error`: opening the
// process's token, reading its user, making the ACL, adding an entry to it,
// protecting the DACL. None turns it off.
enum class SecurityStep { None, OpenToken, ReadUser, MakeAcl, AddEntry, Protect };
void setFailingSecurityStep(SecurityStep step, DWORD error = 0);

// While not empty, GetSecurityInfo on a file or folder answers with the
// owner and the DACL of `sddl`, as a system that keeps them would.
void setPlayedFileSecurity(const std::wstring& sddl);

// While not empty, GetSecurityInfo on a file or folder answers with this
// self-relative descriptor, for entries that no SDDL can spell.
void setPlayedFileDescriptor(const std::vector<unsigned char>& descriptor);

// While not empty, GetSecurityInfo on a file or folder opened (CreateFileW)
// by one of these paths answers with its SDDL; others go to the system. A
// path is matched exactly as given, or as it is reached through played
// links and drives (below), a "\\?\" in front of a drive letter aside.
void setPlayedPathSecurity(const std::map<std::wstring, std::wstring>& sddlByPath);

// Reparse points played at entries that exist, which Wine cannot make.
// Opened (CreateFileW) by its path with FILE_FLAG_OPEN_REPARSE_POINT, an
// entry is the reparse point itself: the
// file information calls give its attribute and tag, FSCTL_GET_REPARSE_POINT
// its `data`. One with a `target` (an absolute path) leads there as a link
// does: an open (CreateFileW, CreateDirectoryW, GetFileAttributesW) of a
// path through it, or of it without that flag, reaches the path below
// `target` instead, and a 64th link on the way fails it with
// ERROR_CANT_RESOLVE_FILENAME. One without (a cloud file's placeholder) is
// reached as itself.
struct PlayedReparsePoint {
  std::wstring target;
  std::vector<unsigned char> data;
};
void setPlayedReparsePoints(const std::map<std::wstring, PlayedReparsePoint>& pointsByPath);
// Reparse data as the system keeps it: the header of `tag`, the offsets and
// lengths of the names (a symbolic link's `symlinkFlags` after them), the
// substitute name `substitute` and an empty name to show.
std::vector<unsigned char> reparseData(DWORD tag, const std::wstring& substitute, DWORD symlinkFlags = 0);
// A junction to the folder `target`, as `mklink /j` makes it.
PlayedReparsePoint junctionTo(const std::wstring& target);

// While not empty, CreateFileW of one of these paths, exactly as given,
// fails with its error, as the open of an entry the user may not read does.
void setFailingOpens(const std::map<std::wstring, DWORD>& errorByPath);

// While not empty, QueryDosDeviceW answers for these drives ("S:") with
// their device names ("\??\C:\work" for a subst, "\Device\..." for a
// volume or a share); a path on a drive played as a subst is opened in its
// folder, as links are above. Other roots ("\\server\share",
// "\\?\Volume{…}") played as "\??\C:\folder" lead there the same way.
void setPlayedDrives(const std::map<std::wstring, std::wstring>& deviceByDrive);

// While not empty, GetSecurityInfo on a file or folder opened by one of
// these paths (matched as setPlayedPathSecurity matches) fails with its error.
void setFailingDescriptors(const std::map<std::wstring, DWORD>& errorByPath);

// While not 0, GetFileInformationByHandle and GetFileInformationByHandleEx
// fail with `error`.
void setFileInformationFails(DWORD error);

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
