#include "app/connectionsettings.h"

#include <algorithm>

namespace davad {

namespace {

const QString kGvisor = QStringLiteral("gvisor");
constexpr int kFallbackMaxMtu = 1500;

}  // namespace

AppSettings connectionSettings(const AppSettings& settings, bool localAuthAuto, bool tunFallback) {
  AppSettings effective = settings;
  if (localAuthAuto && effective.mode == connmode::proxy) {
    effective.proxyUser.clear();
    effective.proxyPass.clear();
    effective.allowLan = false;
  }
  if (effective.proxyUser.isEmpty() || effective.proxyPass.isEmpty())
    effective.allowLan = false;
  // A stored "gvisor" keeps its MTU: the user chose both.
  if (tunFallback && effective.mode == connmode::tun && effective.tunStack != kGvisor) {
    effective.tunStack = kGvisor;
    effective.tunMtu = std::min(effective.tunMtu, kFallbackMaxMtu);
  }
  return effective;
}

}  // namespace davad
