#include <QTimer>

#include "app/appcontroller.h"
#include "app/failurereconnect.h"
#include "app/reconnectpolicy.h"
#include "platform/crashrestore.h"
#include "platform/systemproxy.h"
#include "runtime/corerunner.h"
#include "runtime/localbackend.h"
#include "runtime/servicebackend.h"
#include "runtime/trafficmonitor.h"

namespace davad {

namespace {

const QString kApp = QStringLiteral("app");

}  // namespace

void AppController::cancelPending() {
  m_reconnectTimer->stop();
  m_serviceWaitTimer->stop();
  m_waitingForService = false;
  m_reconnectPending = false;
  m_tunRetry = false;
}

void AppController::connectSelected() {
  // Selecting a server already switched to it: starting it again would only
  // log a second start.
  if (m_status == ConnStatus::Connecting && m_activeBackend && m_active.profileId == m_selectedId)
    return;
  restartSelected();
}

void AppController::restartSelected() {
  m_tunRetry = false;
  m_tunnelRestarts = 0;
  m_tunFailures = 0;
  if ((m_status == ConnStatus::Connecting && m_activeBackend) || m_status == ConnStatus::Connected) {
    m_restartAfterStop = true;
    disconnectNow();
    return;
  }
  if (m_status == ConnStatus::Disconnecting) {
    m_restartAfterStop = true;
    return;
  }
  if (m_status == ConnStatus::Connecting)
    cancelPending();
  m_retryCount = 0;
  startConnection();
}

void AppController::toggleConnection() {
  if (m_status == ConnStatus::Connecting || m_status == ConnStatus::Connected) {
    disconnectNow();
    return;
  }
  if (m_status == ConnStatus::Disconnecting)
    return;
  m_tunRetry = false;
  m_tunnelRestarts = 0;
  m_tunFailures = 0;
  m_retryCount = 0;
  startConnection();
}

bool AppController::selectProfile(const QString& id) {
  if (!profileById(id) || id == m_selectedId)
    return false;
  m_selectedId = id;
  m_saveTimer->start();
  Q_EMIT profilesChanged();
  if ((m_status != ConnStatus::Connecting && m_status != ConnStatus::Connected) || m_active.profileId == id)
    return false;
  restartSelected();
  return true;
}

void AppController::chooseServer(const QString& id) {
  if (!selectProfile(id) && isIdle(m_status))
    connectSelected();
}

void AppController::connectServer(const QString& id) {
  // Gone while its menu was open: connecting would reach the server selected before.
  if (!profileById(id))
    return;
  if (!selectProfile(id))
    connectSelected();
}

void AppController::disconnectNow() {
  m_userStopped = true;
  m_retryCount = 0;
  m_stableTimer->stop();
  if (m_status == ConnStatus::Connecting && !m_activeBackend) {
    cancelPending();
    setStatus(ConnStatus::Disconnected, QString());
    return;
  }
  cancelPending();
  if (m_activeBackend && (m_status == ConnStatus::Connecting || m_status == ConnStatus::Connected)) {
    setStatus(ConnStatus::Disconnecting, QString());
    m_activeBackend->stop();
  } else if (!m_activeBackend && m_status == ConnStatus::Error) {
    setStatus(ConnStatus::Disconnected, QString());
  }
}

QString AppController::pendingText() const {
  if (m_status != ConnStatus::Connecting || m_activeBackend)
    return {};
  if (m_waitingForService)
    return QStringLiteral("Ожидание службы Davad VPN…");
  if (m_reconnectPending && m_reconnectTimer->isActive()) {
    const int remainingMs = m_reconnectTimer->remainingTime();
    return QStringLiteral("Повтор через %1 с").arg(qMax(1, (remainingMs + 999) / 1000));
  }
  return {};
}

void AppController::onBackendStarted() {
  if (m_status != ConnStatus::Connecting)
    return;
  if (m_active.mode == connmode::proxy) {
    const int port = m_active.mixedPort;
    m_systemProxySet = platform::setSystemProxy(port);
    if (!m_systemProxySet) {
      const QString text =
          QStringLiteral("Не удалось включить системный прокси — укажите в браузере прокси 127.0.0.1:%1")
              .arg(port);
      addLog(kApp, text);
      Q_EMIT notice(text, true);
    }
  }
  if (m_reconnectPending) {
    m_reconnectPending = false;
    addLog(kApp, QStringLiteral("Подключение восстановлено"));
  }
  m_tunRetry = false;
  m_stableTimer->start();
  platform::setEmergencyProxyRestore(m_systemProxySet && m_activeBackend == m_localBackend);
  m_connectedSince = QDateTime::currentDateTime();
  m_tunnelCheckRunning = false;
  startStats();
  setStatus(ConnStatus::Connected, QString());
  resetActivePing();
  scheduleTunDataPathCheck();
  addLog(kApp, QStringLiteral("Подключено"));
}

void AppController::cleanupConnection() {
  m_trafficMonitor->stop();
  m_stableTimer->stop();
  platform::setEmergencyProxyRestore(false);
  platform::clearSystemProxy(platform::ProxyClear::IfOurs);
  m_activeBackend = nullptr;
  m_systemProxySet = false;
}

void AppController::onBackendFailed(const QString& error) {
  const FailureVerdict verdict =
      afterFailure({m_status == ConnStatus::Connected, m_reconnectPending, m_tunRetry, m_userStopped,
                    isTunInterfaceError(error), m_tunFailures});
  m_tunRetry = verdict.tunRetry;
  m_tunFailures = verdict.tunFailures;
  cleanupConnection();
  m_restartAfterStop = false;
  const QString message = error.isEmpty() ? QStringLiteral("Не удалось подключиться") : error;
  Q_EMIT traffic(0, 0, 0, 0);
  if (verdict.reconnect && scheduleReconnect(message))
    return;
  endStart(message);
}

void AppController::onBackendStopped() {
  const bool wasConnected = m_status == ConnStatus::Connected;
  cleanupConnection();
  if (!m_userStopped && !m_restartAfterStop && wasConnected &&
      scheduleReconnect(QStringLiteral("подключение остановлено службой"))) {
    Q_EMIT traffic(0, 0, 0, 0);
    return;
  }
  setStatus(ConnStatus::Disconnected, QString());
  Q_EMIT traffic(0, 0, 0, 0);
  addLog(kApp, QStringLiteral("Отключено"));
  if (m_restartAfterStop) {
    m_restartAfterStop = false;
    startConnection();
  }
}

bool AppController::scheduleReconnect(const QString& reason) {
  if (!mayReconnect(m_retryCount) || !profileById(m_selectedId))
    return false;
  const int delay = reconnectDelaySec(m_retryCount);
  m_reconnectPending = true;
  m_tunnelCheckRunning = false;
  m_activeBackend = nullptr;
  ++m_retryCount;
  m_reconnectTimer->start(delay * 1000);
  addLog(kApp, QStringLiteral("Соединение прервано: %1 — переподключение через %2 с (попытка %3)")
                   .arg(reason)
                   .arg(delay)
                   .arg(m_retryCount));
  setStatus(ConnStatus::Connecting, reason);
  return true;
}

void AppController::onServiceWaitTimeout() {
  m_waitingForService = false;
  const QString text = QStringLiteral(
      "Служба Davad VPN не отвечает — перезапустите компьютер или переустановите службу в настройках");
  if (!m_reconnectPending || !scheduleReconnect(text))
    endStart(text);
}

void AppController::adoptServiceConnection(const QJsonObject& tag) {
  if (m_activeBackend || !isIdle(m_status))
    return;
  const ActiveConnection adopted = ActiveConnection::fromTag(tag);
  if (adopted.profileId.isEmpty())
    return;
  m_activeBackend = m_serviceBackend;
  m_active = adopted;
  m_connectedSince = QDateTime::fromMSecsSinceEpoch(adopted.since);
  if (m_active.mode == connmode::proxy)
    m_systemProxySet = platform::setSystemProxy(m_active.mixedPort);
  startStats();
  setStatus(ConnStatus::Connected, QString());
  resetActivePing();
  addLog(kApp, QStringLiteral("Подключение продолжается (его держит служба)"));
}

}  // namespace davad
