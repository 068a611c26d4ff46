#include "runtime/localbackend.h"

#include <QSignalBlocker>

#include "runtime/corerunner.h"
#include "runtime/sanitizedprocesses.h"

namespace davad {

LocalBackend::LocalBackend(const QString& coreDir, const QString& workDir, QObject* parent)
    : Backend(parent), m_coreDir(coreDir) {
  CoreRunner::Options options;
  options.coreDir = coreDir;
  options.workDir = workDir;
  m_runner = new CoreRunner(options, this);
  connect(m_runner, &CoreRunner::started, this, &Backend::started);
  connect(m_runner, &CoreRunner::failed, this, &Backend::failed);
  connect(m_runner, &CoreRunner::stopped, this, &Backend::stopped);
  connect(m_runner, &CoreRunner::logLine, this, &Backend::logLine);
}

void LocalBackend::start(const QList<ProcSpec>& processes, const QJsonObject&) {
  QString error;
  const std::optional<QList<ProcSpec>> cleaned = sanitizedProcesses(processes, m_coreDir, &error);
  if (!cleaned) {
    // "failed" must mean nothing runs: a chain still running would keep the
    // ports. It is replaced silently, as a start of the runner would do.
    if (m_runner->state() != CoreRunner::Idle) {
      const QSignalBlocker quiet(m_runner);
      m_runner->stop();
    }
    Q_EMIT failed(error);
    return;
  }
  m_runner->start(*cleaned);
}

void LocalBackend::stop() {
  if (m_runner->state() == CoreRunner::Idle) {
    Q_EMIT stopped();
    return;
  }
  m_runner->stop();
}

}  // namespace davad
