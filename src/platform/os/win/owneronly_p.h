#pragma once

// clang-format off
#include <winsock2.h>
#include <windows.h>
// clang-format on

namespace davad::os {

// The SID of the user this process runs as, read from its token.
class CurrentUser {
 public:
  CurrentUser();
  CurrentUser(const CurrentUser&) = delete;
  CurrentUser& operator=(const CurrentUser&) = delete;

  // Null when it could not be read.
  PSID sid() const { return m_error == 0 ? reinterpret_cast<const TOKEN_USER*>(m_user)->User.Sid : nullptr; }
  // The system's error code when it could not be read.
  DWORD error() const { return m_error; }

 private:
  alignas(TOKEN_USER) unsigned char m_user[sizeof(TOKEN_USER) + SECURITY_MAX_SID_SIZE];
  DWORD m_error = 0;
};

// The security a file or folder of the user's is created with, so that it is
// the user's from its creation wherever it lies: a DACL of its own, protected
// from whatever its folder would pass down, that grants full access to the
// user, the system and the Administrators group alone (as the user's profile
// does; an installer that elevates as another administrator reads itself as
// that one). A folder passes these entries down to what is made in it.
class OwnerOnlySecurity {
 public:
  explicit OwnerOnlySecurity(bool folder);
  OwnerOnlySecurity(const OwnerOnlySecurity&) = delete;
  OwnerOnlySecurity& operator=(const OwnerOnlySecurity&) = delete;

  // Null when they could not be made: nothing is to be created then.
  SECURITY_ATTRIBUTES* attributes() { return m_error == 0 ? &m_attributes : nullptr; }
  // The system's error code when they could not be made.
  DWORD error() const { return m_error; }

 private:
  DWORD build(bool folder);

  CurrentUser m_user;
  alignas(DWORD) unsigned char m_system[SECURITY_MAX_SID_SIZE];
  alignas(DWORD) unsigned char m_administrators[SECURITY_MAX_SID_SIZE];
  alignas(DWORD) unsigned char m_acl[sizeof(ACL) + 3 * (sizeof(ACCESS_ALLOWED_ACE) + SECURITY_MAX_SID_SIZE)];
  SECURITY_DESCRIPTOR m_descriptor{};
  SECURITY_ATTRIBUTES m_attributes{};
  DWORD m_error = 0;
};

}  // namespace davad::os
