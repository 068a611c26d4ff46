#pragma once

// The Xray side of the configuration generator.

#include "model/models.h"

#include <QJsonObject>
#include <QList>
#include <QString>

namespace davad::gen {

// The outbound that carries the traffic to the profile's server, tagged `tag`.
// Throws UnsupportedProfile for a protocol, transport or plugin Xray cannot express.
QJsonObject xrayOutbound(const Profile& profile, const QString& tag);

// Cleans a whole Xray configuration that came from outside so that only where
// traffic goes remains; rules aimed at the replaced proxy inbounds are moved to
// `ownInboundTags`. Never fails.
void sanitizeForeignXrayConfig(QJsonObject& config, const QList<QString>& ownInboundTags);

}  // namespace davad::gen
