#pragma once

// Pieces shared by the share-link parsers; only parseLink calls the per-scheme parsers.

#include "model/errors.h"
#include "model/models.h"
#include "model/shareuri.h"

#include <QJsonObject>
#include <QString>

#include <optional>

namespace davad::links {

// The profile most schemes start from: protocol, server, port (which may throw)
// and the fragment as name.
Profile base(const QString& protocol, const ShareUri& uri);

// Fills what every linked profile carries alike: group, source, id and display
// name; throws when the server is empty. link is the trimmed link.
void completeProfile(Profile& profile, const QString& link, const QString& groupId);

// TLS or Reality from the query; no value when "security" names neither.
// defaultSecurity applies when the link has no "security".
Boxed<TlsOptions> parseTls(const ShareUri& uri, const QString& defaultSecurity);
// Transport from the query; no value for plain TCP.
Boxed<TransportOptions> parseTransport(const ShareUri& uri);
// Canonical transport name ("websocket" -> "ws"); absent or empty is "tcp".
QString normTransport(const std::optional<QString>& name);

// Per-scheme parsers. Each takes the trimmed link and returns the profile
// before completion, or throws FormatError.
Profile parseVless(const QString& link);
Profile parseVmess(const QString& link);
Profile parseTrojan(const QString& link);
Profile parseShadowsocks(const QString& link);
Profile parseSocks(const QString& link);      // "socks" and "socks5"
Profile parseHysteria2(const QString& link);  // "hysteria2" and "hy2"
Profile parseHysteria(const QString& link);
Profile parseTuic(const QString& link);
Profile parseAnytls(const QString& link);
Profile parseSsh(const QString& link);
Profile parseNaive(const QString& link);      // "naive+https" and "naive+quic"
Profile parseWireguard(const QString& link);  // "wireguard" and "wg"

}  // namespace davad::links
