#pragma once

// The Xray side of the configuration generator.

#include "gen/genenv.h"
#include "model/models.h"

#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

namespace davad::gen {

// The outbound that carries the traffic to the profile's server, tagged `tag`.
// Throws UnsupportedProfile for a protocol, transport or plugin Xray cannot express.
QJsonObject xrayOutbound(const Profile& profile, const QString& tag);

// Cleans a whole Xray configuration that came from outside so that only where
// traffic goes remains; rules aimed at the replaced proxy inbounds are moved to
// `ownInboundTags`. Never fails.
void sanitizeForeignXrayConfig(QJsonObject& config, const QList<QString>& ownInboundTags);

// The complete configuration of one Xray process for the profile: the local
// mixed inbound, DNS, the outbounds "proxy", "direct" and "block" and routing,
// or the profile's own Xray configuration adapted to run here. With a non-empty
// `bindInterface` every outbound that leaves the machine goes out through that
// adapter. Xray never carries the tunnel itself on this platform (a sing-box
// front does), so `tun` changes nothing. Throws UnsupportedProfile.
QJsonObject xrayConfig(const Profile& profile, const AppSettings& settings, const GenEnv& env, bool tun,
                       const std::optional<QString>& bindInterface);

}  // namespace davad::gen
