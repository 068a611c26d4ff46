#include "sid.h"

// clang-format off
#include <winsock2.h>
#include <windows.h>
#include <sddl.h>
// clang-format on

namespace lane {

std::wstring sidText(void* sid) {
  wchar_t* text = nullptr;
  if (!ConvertSidToStringSidW(static_cast<PSID>(sid), &text))
    return {};
  const std::wstring copy = text;
  LocalFree(text);
  return copy;
}

std::wstring userSid() {
  HANDLE token = nullptr;
  OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token);
  alignas(TOKEN_USER) unsigned char buffer[512];
  DWORD size = 0;
  GetTokenInformation(token, TokenUser, buffer, sizeof buffer, &size);
  CloseHandle(token);
  return sidText(reinterpret_cast<TOKEN_USER*>(buffer)->User.Sid);
}

std::wstring ownerOnlyDacl(bool folder) {
  const std::wstring flags = folder ? L"OICI" : L"";
  return L"D:P(A;" + flags + L";FA;;;" + userSid() + L")(A;" + flags + L";FA;;;SY)(A;" + flags + L";FA;;;BA)";
}

}  // namespace lane
