#include "runtime/sanitizedprocesses.h"

#include "sanitize/sanitize.h"

namespace davad {

std::optional<QList<ProcSpec>> sanitizedProcesses(const QList<ProcSpec>& processes, const QString& coreDir,
                                                  QString* error) {
  QList<ProcSpec> cleaned;
  cleaned.reserve(processes.size());
  for (const ProcSpec& process : processes) {
    ProcSpec copy = process;
    if (!sanitizeConfig(copy.core, copy.config, coreDir, error, nullptr))
      return std::nullopt;
    cleaned.append(copy);
  }
  return cleaned;
}

}  // namespace davad
