#include "platform/os/inet.h"

// clang-format off
#include <winsock2.h>
#include <windows.h>
#include <wininet.h>
// clang-format on

namespace davad::os {

void announceProxySettingsChanged() {
  // Nothing to do when it fails: programs read the settings again on their next start.
  InternetSetOptionW(nullptr, INTERNET_OPTION_SETTINGS_CHANGED, nullptr, 0);
  InternetSetOptionW(nullptr, INTERNET_OPTION_REFRESH, nullptr, 0);
}

}  // namespace davad::os
