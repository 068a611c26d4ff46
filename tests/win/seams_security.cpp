// Security: notes the DACL handed to each call that may create a file or a
// folder; makes a row's chosen step of building a file's security fail; and
// answers GetSecurityInfo on a file or folder with a descriptor a row plays,
// since Wine keeps none (it shows one made from the Unix mode). Any other
// question for an owner goes on as a pipe's client asks it.
#include "seams_shared.h"

#include <sddl.h>

#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace lane::seams {

namespace {

std::mutex g_givenLock;
std::map<std::wstring, std::wstring> g_given;
SecurityStep g_failingStep = SecurityStep::None;
DWORD g_stepError = 0;
std::wstring g_playedSecurity;
std::vector<unsigned char> g_playedDescriptor;

std::wstring daclText(const SECURITY_ATTRIBUTES* security) {
  if (!security || !security->lpSecurityDescriptor)
    return L"none";
  wchar_t* text = nullptr;
  if (!ConvertSecurityDescriptorToStringSecurityDescriptorW(security->lpSecurityDescriptor, SDDL_REVISION_1,
                                                            DACL_SECURITY_INFORMATION, &text, nullptr))
    return L"unreadable";
  const std::wstring copy = text;
  systemLocalFree(text);
  return copy;
}

BOOL WINAPI initializeAcl(PACL acl, DWORD size, DWORD revision) {
  if (failsAt(SecurityStep::MakeAcl))
    return FALSE;
  static const auto system = real<BOOL(WINAPI*)(PACL, DWORD, DWORD)>(L"advapi32.dll", "InitializeAcl");
  return system(acl, size, revision);
}

BOOL WINAPI addAccessAllowedAceEx(PACL acl, DWORD revision, DWORD flags, DWORD mask, PSID sid) {
  if (failsAt(SecurityStep::AddEntry))
    return FALSE;
  static const auto system =
      real<BOOL(WINAPI*)(PACL, DWORD, DWORD, DWORD, PSID)>(L"advapi32.dll", "AddAccessAllowedAceEx");
  return system(acl, revision, flags, mask, sid);
}

BOOL WINAPI setDescriptorControl(PSECURITY_DESCRIPTOR descriptor, SECURITY_DESCRIPTOR_CONTROL mask,
                                 SECURITY_DESCRIPTOR_CONTROL bits) {
  if (failsAt(SecurityStep::Protect))
    return FALSE;
  using Function =
      BOOL(WINAPI*)(PSECURITY_DESCRIPTOR, SECURITY_DESCRIPTOR_CONTROL, SECURITY_DESCRIPTOR_CONTROL);
  static const auto system = real<Function>(L"advapi32.dll", "SetSecurityDescriptorControl");
  return system(descriptor, mask, bits);
}

// The owner and the DACL of the played descriptor (`sddl`, else the played
// bytes), in one block the caller frees.
DWORD playedSecurity(const std::wstring& sddl, PSID* owner, PACL* dacl, PSECURITY_DESCRIPTOR* descriptor) {
  PSECURITY_DESCRIPTOR played = nullptr;
  if (sddl.empty()) {
    played = LocalAlloc(LMEM_FIXED, g_playedDescriptor.size());
    std::memcpy(played, g_playedDescriptor.data(), g_playedDescriptor.size());
  } else if (!ConvertStringSecurityDescriptorToSecurityDescriptorW(sddl.c_str(), SDDL_REVISION_1, &played,
                                                                   nullptr)) {
    return GetLastError();
  }
  BOOL defaulted = FALSE;
  if (owner)
    GetSecurityDescriptorOwner(played, owner, &defaulted);
  if (dacl) {
    BOOL present = FALSE;
    GetSecurityDescriptorDacl(played, &present, dacl, &defaulted);
    if (!present)
      *dacl = nullptr;
  }
  *descriptor = played;
  return ERROR_SUCCESS;
}

DWORD WINAPI getSecurityInfo(HANDLE object, SE_OBJECT_TYPE type, SECURITY_INFORMATION wanted, PSID* owner,
                             PSID* group, PACL* dacl, PACL* sacl, PSECURITY_DESCRIPTOR* descriptor) {
  if (type == SE_FILE_OBJECT && (!g_playedSecurity.empty() || !g_playedDescriptor.empty()))
    return playedSecurity(g_playedSecurity, owner, dacl, descriptor);
  if (type == SE_FILE_OBJECT) {
    if (const DWORD* error = failingDescriptor(object))
      return *error;
    if (const std::wstring* sddl = playedPathSecurity(object))
      return playedSecurity(*sddl, owner, dacl, descriptor);
  }
  return queryOwner(object, type, wanted, owner, group, dacl, sacl, descriptor);
}

}  // namespace

void noteGiven(LPCWSTR path, const SECURITY_ATTRIBUTES* security) {
  if (!path)
    return;
  const std::wstring text = daclText(security);
  const std::lock_guard guard(g_givenLock);
  g_given[path] = text;
}

bool failsAt(SecurityStep step) {
  if (g_failingStep != step)
    return false;
  SetLastError(g_stepError);
  return true;
}

std::wstring securityGivenTo(const std::wstring& path) {
  const std::lock_guard guard(g_givenLock);
  const auto given = g_given.find(path);
  return given == g_given.end() ? std::wstring() : given->second;
}

void setFailingSecurityStep(SecurityStep step, DWORD error) {
  g_failingStep = step;
  g_stepError = error;
}

void setPlayedFileSecurity(const std::wstring& sddl) {
  g_playedSecurity = sddl;
}

void setPlayedFileDescriptor(const std::vector<unsigned char>& descriptor) {
  g_playedDescriptor = descriptor;
}

}  // namespace lane::seams

extern "C" {
BOOL(WINAPI* __imp_InitializeAcl)(PACL, DWORD, DWORD) = lane::seams::initializeAcl;
BOOL(WINAPI* __imp_AddAccessAllowedAceEx)
(PACL, DWORD, DWORD, DWORD, PSID) = lane::seams::addAccessAllowedAceEx;
BOOL(WINAPI* __imp_SetSecurityDescriptorControl)
(PSECURITY_DESCRIPTOR, SECURITY_DESCRIPTOR_CONTROL,
 SECURITY_DESCRIPTOR_CONTROL) = lane::seams::setDescriptorControl;
DWORD(WINAPI* __imp_GetSecurityInfo)
(HANDLE, SE_OBJECT_TYPE, SECURITY_INFORMATION, PSID*, PSID*, PACL*, PACL*,
 PSECURITY_DESCRIPTOR*) = lane::seams::getSecurityInfo;
}
