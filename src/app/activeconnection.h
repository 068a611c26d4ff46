#pragma once

#include <QJsonObject>
#include <QString>
#include <QtGlobal>

namespace davad {

// The connection that runs or is being made. Its tag form travels with the
// processes to the backend; the service keeps it and hands it back to a
// restarted client, which takes the connection over from it.
struct ActiveConnection {
  // Where the traffic statistics come from.
  enum class Stats { Clash, Xray };

  QString profileId;
  QString core;       // coreId: "sing-box" or "xray"
  QString mode;       // connmode::tun or connmode::proxy
  int mixedPort = 0;  // 0 when none is known
  Stats stats = Stats::Xray;
  int clashPort = 0;
  QString clashSecret;
  int metricsPort = 0;
  // The adapter a TUN connection's Xray is bound to; empty when unbound.
  QString iface;
  qint64 since = 0;  // ms since the epoch

  // The tag: "profileId", "core", "mode", "mixedPort", "stats" ("clash" or
  // "xray"), "clashPort", "clashSecret", "metricsPort", "iface", "since".
  QJsonObject toTag() const;
  // Missing keys read as empty or 0; any "stats" but "clash" is Xray.
  static ActiveConnection fromTag(const QJsonObject& tag);
};

}  // namespace davad
