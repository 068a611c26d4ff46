#pragma once

#include <QList>
#include <QString>
#include <optional>

#include "gen/runplan.h"
#include "runtime/procspec.h"

namespace davad {

// The processes of a run plan as a backend starts them, in the plan's order.
// In a TUN plan, Xray is bound to `bindXrayTo` when given and sing-box
// rejects the tunnel's own subnet. A "front" process counts as started once
// `clashPort` listens, every other one once the plan's mixed port does.
QList<ProcSpec> launchSpecs(const RunPlan& plan, const std::optional<QString>& bindXrayTo, int clashPort);

}  // namespace davad
