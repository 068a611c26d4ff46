#pragma once

// The proxy side of a sing-box configuration.

#include "model/models.h"

#include <QJsonArray>
#include <QString>

namespace davad::gen {

struct SingboxProxy {
  // The first outbound carries the tag asked for.
  QJsonArray outbounds;
  // WireGuard goes here, as sing-box runs it as an endpoint.
  QJsonArray endpoints;
};

// The outbound (or WireGuard endpoint) that carries the profile's traffic, tagged
// `tag`. Throws UnsupportedProfile when sing-box cannot run the profile.
SingboxProxy singboxProxy(const Profile& profile, const QString& tag);

}  // namespace davad::gen
