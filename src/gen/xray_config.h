#pragma once

#include "gen/genenv.h"
#include "model/models.h"

#include <QJsonObject>
#include <QString>

#include <optional>

namespace davad::gen {

// The complete configuration of one Xray process for the profile: the local
// mixed inbound, DNS, the outbounds "proxy", "direct" and "block" and routing,
// or the profile's own Xray configuration adapted to run here. With a non-empty
// `bindInterface` every outbound that leaves the machine goes out through that
// adapter. Xray never carries the tunnel itself on this platform (a sing-box
// front does), so `tun` changes nothing. Throws UnsupportedProfile.
QJsonObject xrayConfig(const Profile& profile, const AppSettings& settings, const GenEnv& env, bool tun,
                       const std::optional<QString>& bindInterface);

}  // namespace davad::gen
