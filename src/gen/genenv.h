#pragma once

#include <QMap>
#include <QString>

#include <optional>

namespace davad {

// What the generators need to know about the machine and the connection
// beyond the profile and the settings; built by the controller per connection
// and per latency probe (a probe has no Clash API, secret or metrics port).
struct GenEnv {
  QString platform = QStringLiteral("windows");
  // Clash API on 127.0.0.1; present only for a connection.
  std::optional<int> clashPort;
  std::optional<QString> clashSecret;
  // Xray metrics listener on 127.0.0.1; without it no statistics are added.
  std::optional<int> metricsPort;
  // Rule-set tag ("geoip-ru", "geosite-category-ru") to the path of its .srs
  // file, present only when the file exists.
  QMap<QString, QString> ruleSets;
  // Both geoip.dat and geosite.dat exist for Xray.
  bool xrayGeoData = false;
  std::optional<QString> localProxyPassword;
  // Physical adapter to bind Xray outbounds to in TUN mode.
  std::optional<QString> bindInterface;
};

}  // namespace davad
