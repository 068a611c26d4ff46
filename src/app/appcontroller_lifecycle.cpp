#include "app/appcontroller.h"
#include "runtime/backend.h"
#include "runtime/trafficmonitor.h"

namespace davad {

void AppController::onBackendStarted() {
  if (m_status != ConnStatus::Connecting)
    return;
  m_connectedSince = QDateTime::currentDateTime();
  m_status = ConnStatus::Connected;
  m_tunnelCheckRunning = false;
  resetActivePing();
  Q_EMIT connectionChanged();
  addLog(QStringLiteral("app"), QStringLiteral("Подключено"));
}

void AppController::onBackendFailed(const QString& error) {
  m_trafficMonitor->stop();
  m_activeBackend = nullptr;
  m_restartAfterStop = false;
  Q_EMIT traffic(0, 0, 0, 0);
  m_reconnectPending = false;
  setStatus(ConnStatus::Error, error.isEmpty() ? QStringLiteral("Не удалось подключиться") : error);
}

void AppController::onBackendStopped() {
  m_trafficMonitor->stop();
  m_activeBackend = nullptr;
  setStatus(ConnStatus::Disconnected, QString());
  Q_EMIT traffic(0, 0, 0, 0);
  addLog(QStringLiteral("app"), QStringLiteral("Отключено"));
}

}  // namespace davad
