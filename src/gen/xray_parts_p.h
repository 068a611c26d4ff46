#pragma once

// Pieces shared by the source files of the Xray generator; not for other callers.

#include "model/models.h"

#include <QJsonObject>
#include <QStringList>

namespace davad::gen {

// The "streamSettings" of a VLESS, VMess, Trojan or HTTP-over-TLS outbound.
// Throws UnsupportedProfile for a transport Xray does not serve.
QJsonObject stream(const Profile& profile);

// The "routing" section built from the user's rule lists and routing mode, and
// the domain matchers whose names the direct DNS server resolves.
struct XrayRouting {
  QJsonObject routing;
  QStringList directDomains;
};
XrayRouting xrayRouting(const AppSettings& settings, bool geoData);

}  // namespace davad::gen
