#include <QDateTime>
#include <QTimer>

#include "app/appcontroller.h"
#include "app/connectivityprobe.h"
#include "app/tunnelrestartpolicy.h"
#include "platform/adapters.h"
#include "runtime/backend.h"

namespace davad {

namespace {

const QString kApp = QStringLiteral("app");
constexpr int kDataPathTimeoutMs = 5000;
constexpr int kTunnelTimeoutMs = 6000;

}  // namespace

void AppController::scheduleTunDataPathCheck() {
  const bool onlyChosenApps = m_settings.appMode == appmode::include && !m_settings.apps.isEmpty();
  // Traffic the settings keep out of the TUN, or block, would fail the direct
  // probe although the TUN works.
  if (m_active.mode != connmode::tun || m_tunFallback || m_settings.tunStack == QLatin1String("gvisor") ||
      onlyChosenApps || !m_settings.rulesBlock.isEmpty())
    return;
  m_dataPathEpoch = m_pingEpoch;
  m_dataPathTimer->start();
}

void AppController::verifyTunDataPath() {
  const int port = m_active.mixedPort;
  if (m_status != ConnStatus::Connected || m_active.mode != connmode::tun || m_tunFallback || port <= 0)
    return;
  const quint64 epoch = m_pingEpoch;
  const auto stillCounts = [this, epoch] {
    return epoch == m_pingEpoch && m_status == ConnStatus::Connected && !m_tunFallback;
  };
  const QNetworkProxy direct(QNetworkProxy::NoProxy);
  // Direct, through the local proxy, direct again: only a TUN that drops what
  // the proxy carries is switched, and a passing hiccup is not.
  probeConnectivity(this, direct, kDataPathTimeoutMs, [=, this](bool directOk) {
    if (directOk || !stillCounts())
      return;
    probeConnectivity(this, localProxy(port), kDataPathTimeoutMs, [=, this](bool proxyOk) {
      if (!proxyOk || !stillCounts())
        return;
      probeConnectivity(this, direct, kDataPathTimeoutMs, [=, this](bool againOk) {
        if (againOk || !stillCounts())
          return;
        m_tunFallback = true;
        Q_EMIT notice(QStringLiteral("Переключаем режим «Весь трафик» на совместимый стек (gvisor)…"), false);
        restartTunnel(
            QStringLiteral("Трафик через TUN не проходит при стеке %1 (вероятно, блокируется "
                           "брандмауэром или антивирусом) — переключаем TUN на совместимый стек gvisor")
                .arg(m_settings.tunStack));
      });
    });
  });
}

void AppController::checkTunnel(int attempt) {
  if (m_status != ConnStatus::Connected) {
    m_tunnelCheckRunning = false;
    return;
  }
  if (attempt == 1) {
    if (m_tunnelCheckRunning)
      return;
    m_tunnelCheckRunning = true;
  }
  const int port = m_active.mixedPort;
  if (port <= 0) {
    m_tunnelCheckRunning = false;
    return;
  }
  const quint64 epoch = m_pingEpoch;
  probeConnectivity(this, localProxy(port), kTunnelTimeoutMs, [this, epoch, attempt](bool ok) {
    if (epoch != m_pingEpoch || m_status != ConnStatus::Connected) {
      m_tunnelCheckRunning = false;
      return;
    }
    if (ok) {
      m_tunnelCheckRunning = false;
      m_tunnelRestarts = 0;
      return;
    }
    onTunnelCheckFailed(attempt);
  });
}

void AppController::onTunnelCheckFailed(int attempt) {
  if (attempt == 1) {
    // One more try before anything is restarted; the check stays running meanwhile.
    m_tunnelRetryEpoch = m_pingEpoch;
    m_tunnelRetryTimer->start();
    return;
  }
  m_tunnelCheckRunning = false;
  const TunnelVerdict verdict =
      nextTunnelVerdict(m_tunnelRestarts, m_tunnelRestartWindow, QDateTime::currentMSecsSinceEpoch());
  m_tunnelRestarts = verdict.restarts;
  m_tunnelRestartWindow = verdict.windowStart;
  if (verdict.action == TunnelVerdict::Restart) {
    restartTunnel(QStringLiteral("Нет связи через VPN после сна или смены сети — переподключаемся"));
  } else if (verdict.action == TunnelVerdict::GiveUp) {
    const QString text = QStringLiteral(
        "Через VPN нет связи, переподключение не помогло — похоже, не отвечает сам сервер. Выберите "
        "другой сервер.");
    addLog(kApp, text);
    Q_EMIT notice(text, true);
  }
}

void AppController::restartTunnel(const QString& reason) {
  if (m_status != ConnStatus::Connected || !m_activeBackend)
    return;
  addLog(kApp, reason);
  // The stop that follows starts the connection again, as a reconnect.
  m_restartAfterStop = true;
  m_reconnectPending = true;
  m_userStopped = false;
  setStatus(ConnStatus::Disconnecting, QString());
  m_activeBackend->stop();
}

void AppController::onResumed() {
  if (m_status != ConnStatus::Connected)
    return;
  addLog(kApp, QStringLiteral("Компьютер вышел из сна — проверяем подключение"));
  checkTunnel(1);
}

void AppController::onNetworkChanged() {
  if (m_status != ConnStatus::Connected)
    return;
  const QString& bound = m_active.iface;
  if (!bound.isEmpty()) {
    const QString current = platform::physicalInterface();
    if (!current.isEmpty() && current != bound) {
      restartTunnel(
          QStringLiteral("Сменился сетевой адаптер (%1 → %2) — переподключаемся").arg(bound, current));
      return;
    }
  }
  checkTunnel(1);
}

}  // namespace davad
