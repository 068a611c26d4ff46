#pragma once

#include "runtime/backend.h"

namespace davad {

class CoreRunner;

// Runs the cores as the client's own child processes, each configuration
// first passed through the sanitiser.
class LocalBackend : public Backend {
  Q_OBJECT

 public:
  LocalBackend(const QString& coreDir, const QString& workDir, QObject* parent = nullptr);

  // The tag is not used here.
  void start(const QList<ProcSpec>& processes, const QJsonObject& tag) override;
  void stop() override;

 private:
  CoreRunner* m_runner = nullptr;
  QString m_coreDir;
};

}  // namespace davad
