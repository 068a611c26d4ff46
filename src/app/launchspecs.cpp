#include "app/launchspecs.h"

#include "app/tunadapt.h"
#include "runtime/probe.h"

namespace davad {

QList<ProcSpec> launchSpecs(const RunPlan& plan, const std::optional<QString>& bindXrayTo, int clashPort) {
  QList<ProcSpec> processes;
  for (const CoreProcessSpec& process : plan.processes) {
    ProcSpec launch{process.core, process.role, process.config, 0};
    if (plan.tun) {
      if (process.core == CoreKind::Xray && bindXrayTo)
        probe::bindToInterface(CoreKind::Xray, launch.config, *bindXrayTo);
      else if (process.core == CoreKind::SingBox)
        addTunRejectRule(launch.config);
    }
    launch.readyPort = process.role == QLatin1String("front") ? clashPort : plan.mixedPort;
    processes.append(launch);
  }
  return processes;
}

}  // namespace davad
