#include "platform/os/file.h"

// clang-format off
#include <winsock2.h>
#include <windows.h>
#include <aclapi.h>
// clang-format on

#include "platform/os/win/owneronly_p.h"

namespace davad::os {

namespace {

// Rights that let their holder add, remove or rename a folder's entries, or
// take the folder over and then do so.
constexpr ACCESS_MASK kChangeRights = FILE_ADD_FILE | FILE_ADD_SUBDIRECTORY | FILE_DELETE_CHILD | DELETE |
                                      WRITE_DAC | WRITE_OWNER | GENERIC_WRITE | GENERIC_ALL;

// The user, or an account that could take anything of the user's anyway.
bool isKeeper(PSID sid, PSID user) {
  return EqualSid(sid, user) || IsWellKnownSid(sid, WinLocalSystemSid) ||
         IsWellKnownSid(sid, WinBuiltinAdministratorsSid);
}

// Whether an entry of `dacl` that applies to the folder itself lets someone
// else change it. Deny entries are not weighed: they never widen access.
bool letsOthersChange(const ACL* dacl, PSID user) {
  if (!dacl)
    return true;  // a NULL DACL lets everyone do anything
  for (DWORD i = 0; i < dacl->AceCount; ++i) {
    void* ace = nullptr;
    if (!GetAce(const_cast<ACL*>(dacl), i, &ace))
      return true;
    const auto* header = static_cast<const ACE_HEADER*>(ace);
    if ((header->AceFlags & INHERIT_ONLY_ACE) != 0 || header->AceType != ACCESS_ALLOWED_ACE_TYPE)
      continue;
    auto* allowed = static_cast<ACCESS_ALLOWED_ACE*>(ace);
    if ((allowed->Mask & kChangeRights) != 0 && !isKeeper(&allowed->SidStart, user))
      return true;
  }
  return false;
}

}  // namespace

FolderCheck checkFolderOwner(const std::wstring& path) {
  const CurrentUser user;
  if (!user.sid())
    return {FolderOwner::Unknown, user.error()};
  const HANDLE folder =
      CreateFileW(path.c_str(), READ_CONTROL, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                  OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (folder == INVALID_HANDLE_VALUE)
    return {FolderOwner::Unknown, GetLastError()};
  BY_HANDLE_FILE_INFORMATION info{};
  PSID owner = nullptr;
  PACL dacl = nullptr;
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  DWORD error = GetFileInformationByHandle(folder, &info) ? 0 : GetLastError();
  if (error == 0 && (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0)
    error = ERROR_DIRECTORY;
  if (error == 0)
    error = GetSecurityInfo(folder, SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION,
                            &owner, nullptr, &dacl, nullptr, &descriptor);
  CloseHandle(folder);
  if (error != 0)
    return {FolderOwner::Unknown, error};
  FolderOwner found = FolderOwner::Own;
  if (!owner || !isKeeper(owner, user.sid()))
    found = FolderOwner::Foreign;
  else if (letsOthersChange(dacl, user.sid()))
    found = FolderOwner::OpenToOthers;
  LocalFree(descriptor);
  return {found, 0};
}

}  // namespace davad::os
