#include "platform/os/win/owneronly_p.h"

namespace davad::os {

OwnerOnlySecurity::OwnerOnlySecurity(bool folder) {
  if (!build(folder)) {
    const DWORD error = GetLastError();
    m_error = error != 0 ? error : ERROR_INVALID_SECURITY_DESCR;
  }
}

bool OwnerOnlySecurity::build(bool folder) {
  HANDLE token = nullptr;
  if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token))
    return false;
  DWORD size = 0;
  const bool user = GetTokenInformation(token, TokenUser, m_user, sizeof m_user, &size) != FALSE;
  CloseHandle(token);
  DWORD systemSize = sizeof m_system;
  DWORD administratorsSize = sizeof m_administrators;
  if (!user || !CreateWellKnownSid(WinLocalSystemSid, nullptr, m_system, &systemSize) ||
      !CreateWellKnownSid(WinBuiltinAdministratorsSid, nullptr, m_administrators, &administratorsSize))
    return false;
  auto* acl = reinterpret_cast<ACL*>(m_acl);
  const DWORD inherit = folder ? OBJECT_INHERIT_ACE | CONTAINER_INHERIT_ACE : 0;
  if (!InitializeAcl(acl, sizeof m_acl, ACL_REVISION))
    return false;
  const PSID granted[] = {reinterpret_cast<TOKEN_USER*>(m_user)->User.Sid, m_system, m_administrators};
  for (PSID sid : granted) {
    if (!AddAccessAllowedAceEx(acl, ACL_REVISION, inherit, FILE_ALL_ACCESS, sid))
      return false;
  }
  if (!InitializeSecurityDescriptor(&m_descriptor, SECURITY_DESCRIPTOR_REVISION) ||
      !SetSecurityDescriptorDacl(&m_descriptor, TRUE, acl, FALSE) ||
      !SetSecurityDescriptorControl(&m_descriptor, SE_DACL_PROTECTED, SE_DACL_PROTECTED))
    return false;
  m_attributes = {sizeof m_attributes, &m_descriptor, FALSE};
  return true;
}

}  // namespace davad::os
