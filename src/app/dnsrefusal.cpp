#include "app/dnsrefusal.h"

#include "gen/errors.h"
#include "gen/runplan.h"
#include "runtime/procspec.h"
#include "runtime/sanitizedprocesses.h"

namespace davad {

namespace {

// A server both cores run, at a public address, so that only the settings
// decide whether the sanitiser accepts the configuration.
Profile standInProfile() {
  Profile profile;
  profile.id = QStringLiteral("dns-check");
  profile.name = profile.id;
  profile.protocol = proto::shadowsocks;
  profile.server = QStringLiteral("203.0.113.1");
  profile.port = 443;
  profile.method = QStringLiteral("aes-128-gcm");
  profile.password = QStringLiteral("dns-check");
  return profile;
}

}  // namespace

std::optional<QString> dnsRefusal(const AppSettings& settings, const QString& coresDir) {
  const Profile profile = standInProfile();
  for (const QString& core : {coreId(CoreKind::SingBox), coreId(CoreKind::Xray)}) {
    AppSettings pinned = settings;
    pinned.preferredCore = core;
    RunPlan plan;
    try {
      plan = buildRunPlan(profile, pinned, GenEnv{});
    } catch (const UnsupportedProfile&) {
      continue;
    }
    QList<ProcSpec> processes;
    for (const CoreProcessSpec& process : plan.processes)
      processes.append(ProcSpec{process.core, process.role, process.config, 0});
    QString error;
    if (!sanitizedProcesses(processes, coresDir, &error))
      return error;
  }
  return std::nullopt;
}

}  // namespace davad
