#pragma once

#include "model/models.h"

#include <QJsonObject>
#include <QString>

namespace davad::gen {

// The outbound that carries the traffic to the profile's server, tagged `tag`.
// Throws UnsupportedProfile for a protocol, transport or plugin Xray cannot express.
QJsonObject xrayOutbound(const Profile& profile, const QString& tag);

}  // namespace davad::gen
