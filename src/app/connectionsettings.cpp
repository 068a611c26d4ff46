#include "app/connectionsettings.h"

namespace davad {

AppSettings connectionSettings(const AppSettings& settings, bool localAuthAuto) {
  AppSettings effective = settings;
  if (localAuthAuto && effective.mode == connmode::proxy) {
    effective.proxyUser.clear();
    effective.proxyPass.clear();
    effective.allowLan = false;
  }
  if (effective.proxyUser.isEmpty() || effective.proxyPass.isEmpty())
    effective.allowLan = false;
  return effective;
}

}  // namespace davad
