#pragma once

#include <QList>
#include <QString>

#include <optional>

#include "runtime/procspec.h"

namespace davad {

// Copies of `processes` whose configurations passed the sanitiser, with
// rule-set files allowed only from `coreDir`; nothing, and the sanitiser's
// message in `*error`, as soon as one is refused.
std::optional<QList<ProcSpec>> sanitizedProcesses(const QList<ProcSpec>& processes, const QString& coreDir,
                                                  QString* error);

}  // namespace davad
