#include "platform/os/folderpath.h"

// clang-format off
#include <winsock2.h>
#include <windows.h>
#include <aclapi.h>
// clang-format on

#include <cstddef>

#include "platform/os/shared/pathtext.h"
#include "platform/os/win/owneronly_p.h"

namespace davad::os {

namespace {

// Rights that let their holder take the entry over, and then do anything.
constexpr ACCESS_MASK kTakeRights = WRITE_DAC | WRITE_OWNER | GENERIC_ALL;
// Rights that let their holder add, remove or rename a folder's entries,
// retarget a link, or take either over.
constexpr ACCESS_MASK kChangeRights =
    kTakeRights | FILE_ADD_FILE | FILE_ADD_SUBDIRECTORY | FILE_DELETE_CHILD | DELETE | GENERIC_WRITE;

// The rights nobody else may hold on an entry of the path. A folder above
// may let others add entries of their own (as a drive's root lets
// Authenticated Users add folders), but not rename or remove the one on the
// path; a root cannot be renamed at all.
ACCESS_MASK forbiddenRights(EntryKind kind, PathRole role) {
  if (kind == EntryKind::Link || role == PathRole::Own)
    return kChangeRights;
  if (role == PathRole::Root)
    return kTakeRights | FILE_DELETE_CHILD;
  return kTakeRights | FILE_DELETE_CHILD | DELETE;
}

bool isTrustedInstaller(PSID sid) {
  // NT SERVICE\TrustedInstaller: S-1-5-80-956008885-3418522649-1831038044-1853292631-2271478464.
  static const DWORD kSubAuthorities[] = {80, 956008885, 3418522649, 1831038044, 1853292631, 2271478464};
  const SID_IDENTIFIER_AUTHORITY nt = SECURITY_NT_AUTHORITY;
  alignas(DWORD) unsigned char buffer[SECURITY_MAX_SID_SIZE];
  const PSID installer = buffer;
  if (!InitializeSid(installer, const_cast<SID_IDENTIFIER_AUTHORITY*>(&nt), 6))
    return false;
  for (DWORD i = 0; i < 6; ++i)
    *GetSidSubAuthority(installer, i) = kSubAuthorities[i];
  return EqualSid(sid, installer);
}

// The Domain Admins of the user's own domain, which the domain makes
// Administrators of every machine that joins it (a home folder's server
// among them). A local account's machine has no such group.
bool isUsersDomainAdmins(PSID sid, PSID user) {
  alignas(DWORD) unsigned char domain[SECURITY_MAX_SID_SIZE];
  alignas(DWORD) unsigned char admins[SECURITY_MAX_SID_SIZE];
  DWORD domainSize = sizeof domain;
  DWORD adminsSize = sizeof admins;
  return GetWindowsAccountDomainSid(user, domain, &domainSize) &&
         CreateWellKnownSid(WinAccountDomainAdminsSid, domain, admins, &adminsSize) && EqualSid(sid, admins);
}

// The user, or an account that could take anything of the user's anyway.
bool isKeeper(PSID sid, PSID user) {
  return EqualSid(sid, user) || IsWellKnownSid(sid, WinLocalSystemSid) ||
         IsWellKnownSid(sid, WinBuiltinAdministratorsSid) || isTrustedInstaller(sid) ||
         isUsersDomainAdmins(sid, user);
}

// Whom an allow entry grants its rights: its SID, at a place that depends on
// its kind (an object entry leaves out the GUIDs its flags say are absent).
// Null when the entry is malformed or of a kind whose SID cannot be found.
PSID grantee(const ACE_HEADER* header) {
  std::size_t offset = 0;
  switch (header->AceType) {
    case ACCESS_ALLOWED_ACE_TYPE:
      offset = offsetof(ACCESS_ALLOWED_ACE, SidStart);
      break;
    case ACCESS_ALLOWED_CALLBACK_ACE_TYPE:
      offset = offsetof(ACCESS_ALLOWED_CALLBACK_ACE, SidStart);
      break;
    case ACCESS_ALLOWED_OBJECT_ACE_TYPE:
    case ACCESS_ALLOWED_CALLBACK_OBJECT_ACE_TYPE: {
      const auto* object = reinterpret_cast<const ACCESS_ALLOWED_OBJECT_ACE*>(header);
      if (header->AceSize < offsetof(ACCESS_ALLOWED_OBJECT_ACE, ObjectType))
        return nullptr;
      offset = offsetof(ACCESS_ALLOWED_OBJECT_ACE, ObjectType);
      if ((object->Flags & ACE_OBJECT_TYPE_PRESENT) != 0)
        offset += sizeof(GUID);
      if ((object->Flags & ACE_INHERITED_OBJECT_TYPE_PRESENT) != 0)
        offset += sizeof(GUID);
      break;
    }
    default:
      return nullptr;
  }
  // The SID must lie whole inside the entry.
  if (offset + offsetof(SID, SubAuthority) > header->AceSize)
    return nullptr;
  const PSID sid = const_cast<unsigned char*>(reinterpret_cast<const unsigned char*>(header) + offset);
  const std::size_t size =
      offsetof(SID, SubAuthority) + sizeof(DWORD) * static_cast<SID*>(sid)->SubAuthorityCount;
  return offset + size <= header->AceSize && IsValidSid(sid) ? sid : nullptr;
}

bool isAllowEntry(BYTE type) {
  return type == ACCESS_ALLOWED_ACE_TYPE || type == ACCESS_ALLOWED_CALLBACK_ACE_TYPE ||
         type == ACCESS_ALLOWED_OBJECT_ACE_TYPE || type == ACCESS_ALLOWED_CALLBACK_OBJECT_ACE_TYPE ||
         type == ACCESS_ALLOWED_COMPOUND_ACE_TYPE;
}

// Whether an allow entry of `dacl` that applies to the entry itself grants
// someone else one of `rights`. Every kind counts: a conditional entry
// applies whenever its condition holds, which the client cannot know. Deny
// entries are not weighed: they never widen access.
bool grantsOthers(const ACL* dacl, PSID user, ACCESS_MASK rights) {
  if (!dacl)
    return true;  // a NULL DACL lets everyone do anything
  for (DWORD i = 0; i < dacl->AceCount; ++i) {
    void* ace = nullptr;
    if (!GetAce(const_cast<ACL*>(dacl), i, &ace))
      return true;
    const auto* header = static_cast<const ACE_HEADER*>(ace);
    if ((header->AceFlags & INHERIT_ONLY_ACE) != 0 || !isAllowEntry(header->AceType))
      continue;
    // Every allow kind keeps its mask right after the header.
    if ((static_cast<const ACCESS_ALLOWED_ACE*>(ace)->Mask & rights) == 0)
      continue;
    const PSID sid = grantee(header);
    if (!sid || !(isKeeper(sid, user) || IsWellKnownSid(sid, WinCreatorOwnerRightsSid)))
      return true;
  }
  return false;
}

// Only a reparse point that names another entry is a link: one of another
// kind (a cloud file's placeholder, a deduplicated file) is opened as the
// folder or file it is.
EntryKind kindOf(const FILE_ATTRIBUTE_TAG_INFO& info) {
  if ((info.FileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 && IsReparseTagNameSurrogate(info.ReparseTag))
    return EntryKind::Link;
  return (info.FileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ? EntryKind::Folder : EntryKind::Other;
}

}  // namespace

PathEntry inspectPathEntry(const std::wstring& path, PathRole role) {
  const CurrentUser user;
  if (!user.sid())
    return {EntryKind::Unreadable, FolderOwner::Unknown, user.error()};
  // The entry itself: a link or junction is opened, not what it names.
  const HANDLE entry =
      CreateFileW(path.c_str(), READ_CONTROL, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                  OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (entry == INVALID_HANDLE_VALUE) {
    const DWORD error = GetLastError();
    // A share's root that users may not read (a home drive's, a redirected
    // folder's) is the server's: nobody on this machine can rename it.
    if (error == ERROR_ACCESS_DENIED && role == PathRole::Root && readPathText(path).form == PathForm::Share)
      return {EntryKind::Folder, FolderOwner::Own, 0};
    const bool missing = error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
    return {missing ? EntryKind::Missing : EntryKind::Unreadable, FolderOwner::Unknown, error};
  }
  FILE_ATTRIBUTE_TAG_INFO info{};
  PSID owner = nullptr;
  PACL dacl = nullptr;
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  DWORD error =
      GetFileInformationByHandleEx(entry, FileAttributeTagInfo, &info, sizeof info) ? 0 : GetLastError();
  const EntryKind kind = kindOf(info);
  if (error == 0 && kind != EntryKind::Other)
    error = GetSecurityInfo(entry, SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION,
                            &owner, nullptr, &dacl, nullptr, &descriptor);
  CloseHandle(entry);
  if (error != 0)
    return {EntryKind::Unreadable, FolderOwner::Unknown, error};
  if (kind == EntryKind::Other)
    return {kind, FolderOwner::Unknown, 0};
  FolderOwner found = FolderOwner::Own;
  if (!owner || !isKeeper(owner, user.sid()))
    found = FolderOwner::Foreign;
  else if (grantsOthers(dacl, user.sid(), forbiddenRights(kind, role)))
    found = FolderOwner::OpenToOthers;
  LocalFree(descriptor);
  return {kind, found, 0};
}

}  // namespace davad::os
