#pragma once

// Pieces of the sing-box outbound builder, kept apart by role.

#include "gen/singbox_outbound.h"
#include "model/models.h"

#include <QJsonObject>
#include <QString>

#include <optional>

namespace davad::gen::detail {

// The "tls" object, or no value without a TLS record. `quic` (Hysteria, Hysteria2,
// TUIC) leaves out uTLS and Reality. Throws UnsupportedProfile for a pinned
// certificate with the chain check off, which sing-box cannot honour.
std::optional<QJsonObject> tlsBlock(const Profile& profile, bool quic);
// As tlsBlock, but {"enabled": true} without a TLS record.
QJsonObject tlsOrEnabled(const Profile& profile, bool quic);

// The "transport" object, or no value when plain TCP needs none. Throws
// UnsupportedProfile for a transport sing-box cannot carry.
std::optional<QJsonObject> transportBlock(const Boxed<TransportOptions>& transport);

// The proxy side of a profile that carries a ready-made sing-box item.
SingboxProxy customSingboxProxy(const CustomConfig& custom, const QString& tag);

}  // namespace davad::gen::detail
