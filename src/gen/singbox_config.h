#pragma once

// The complete configuration of a sing-box process.

#include "gen/genenv.h"
#include "gen/singbox_outbound.h"
#include "model/models.h"

#include <QJsonObject>
#include <QString>
#include <QStringList>

namespace davad::gen {

// Everything but the proxy side that shapes a sing-box configuration.
struct SingboxBuild {
  AppSettings settings;
  GenEnv env;
  // Adds the TUN inbound "tun-in".
  bool tun = false;
  // Adds the local mixed inbound "mixed-in".
  bool mixedInbound = true;
  // Processes whose traffic always goes straight out (the Xray process behind a TUN front).
  QStringList directProcesses;
  // Server names resolved by "dns-direct", so reaching the server never depends on the tunnel.
  QStringList serverHosts;
};

// Log, DNS, inbounds, outbounds, routing and, with a Clash API port, the Clash API.
QJsonObject singboxConfig(const SingboxProxy& proxy, const SingboxBuild& build);

// The proxy side of a TUN front: one SOCKS5 hop to the local Xray listener;
// the login is sent only when both texts are non-empty.
SingboxProxy singboxSocksUpstream(int port, const QString& user, const QString& password);

}  // namespace davad::gen
