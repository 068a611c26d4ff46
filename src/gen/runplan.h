#pragma once

// Which core processes a connection needs and the configuration of each.

#include "gen/genenv.h"
#include "model/corekind.h"
#include "model/models.h"

#include <QJsonObject>
#include <QList>
#include <QString>

namespace davad {

struct CoreProcessSpec {
  CoreKind core = CoreKind::SingBox;
  // "main" serves the profile; "front" is the sing-box TUN process before an Xray main.
  QString role;
  QJsonObject config;
};

struct RunPlan {
  // Xray for the TUN plan as well, although a sing-box front runs beside it.
  CoreKind core = CoreKind::SingBox;
  // In start order: "main" first.
  QList<CoreProcessSpec> processes;
  bool tun = false;
  int mixedPort = 0;
};

// Picks the core for the profile and builds its processes: sing-box alone,
// Xray alone, or in "tun" mode Xray behind a sing-box front that carries the
// tunnel. Throws UnsupportedProfile with the refusing builder's message.
RunPlan buildRunPlan(const Profile& profile, const AppSettings& settings, const GenEnv& env);

}  // namespace davad
