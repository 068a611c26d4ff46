#include "platform/os/win/owneronly_p.h"

namespace davad::os {

namespace {

// The latest error of the system, never 0: a call that failed without
// saying why still failed.
DWORD lastError() {
  const DWORD error = GetLastError();
  return error != 0 ? error : ERROR_INVALID_SECURITY_DESCR;
}

}  // namespace

CurrentUser::CurrentUser() {
  HANDLE token = nullptr;
  if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) {
    m_error = lastError();
    return;
  }
  DWORD size = 0;
  if (!GetTokenInformation(token, TokenUser, m_user, sizeof m_user, &size))
    m_error = lastError();
  CloseHandle(token);
}

OwnerOnlySecurity::OwnerOnlySecurity(bool folder) : m_error(build(folder)) {}

DWORD OwnerOnlySecurity::build(bool folder) {
  if (!m_user.sid())
    return m_user.error();
  DWORD systemSize = sizeof m_system;
  DWORD administratorsSize = sizeof m_administrators;
  if (!CreateWellKnownSid(WinLocalSystemSid, nullptr, m_system, &systemSize) ||
      !CreateWellKnownSid(WinBuiltinAdministratorsSid, nullptr, m_administrators, &administratorsSize))
    return lastError();
  auto* acl = reinterpret_cast<ACL*>(m_acl);
  const DWORD inherit = folder ? OBJECT_INHERIT_ACE | CONTAINER_INHERIT_ACE : 0;
  if (!InitializeAcl(acl, sizeof m_acl, ACL_REVISION))
    return lastError();
  const PSID granted[] = {m_user.sid(), m_system, m_administrators};
  for (PSID sid : granted) {
    if (!AddAccessAllowedAceEx(acl, ACL_REVISION, inherit, FILE_ALL_ACCESS, sid))
      return lastError();
  }
  if (!InitializeSecurityDescriptor(&m_descriptor, SECURITY_DESCRIPTOR_REVISION) ||
      !SetSecurityDescriptorDacl(&m_descriptor, TRUE, acl, FALSE) ||
      !SetSecurityDescriptorControl(&m_descriptor, SE_DACL_PROTECTED, SE_DACL_PROTECTED))
    return lastError();
  m_attributes = {sizeof m_attributes, &m_descriptor, FALSE};
  return 0;
}

}  // namespace davad::os
