#include <QDir>
#include <QLoggingCategory>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QThread>
#include <QTimer>

#include "app/appcontroller.h"
#include "model/datafolder.h"
#include "platform/adapters.h"
#include "platform/datadir.h"
#include "platform/deviceidentity.h"
#include "platform/elevation.h"
#include "platform/programpath.h"
#include "platform/serviceinstall.h"
#include "platform/systemevents.h"
#include "platform/systemproxy.h"
#include "runtime/delaytester.h"
#include "runtime/localbackend.h"
#include "runtime/servicebackend.h"
#include "runtime/trafficmonitor.h"
#include "update/updateinstaller.h"
#include "update/updater.h"

namespace davad {

namespace {

// Every status change, for tracing a connection: QT_LOGGING_RULES="davad.connection.debug=true".
Q_LOGGING_CATEGORY(lcConnection, "davad.connection", QtInfoMsg)

}  // namespace

void AppController::createTimers(TimerStage stage) {
  // One timer of the controller, made at its stage of the construction. A timer
  // without a member runs once, from construction, and is released when it has fired.
  struct TimerSpec {
    TimerStage stage;
    QTimer* AppController::*member;
    const char* name;
    int intervalMs;
    bool singleShot;
    bool startNow;
    void (AppController::*onTimeout)();
  };
  static constexpr TimerSpec kTimers[] = {
      {TimerStage::Backends, &AppController::m_saveTimer, "saveTimer", 400, true, false,
       &AppController::saveNow},
      {TimerStage::Backends, &AppController::m_reconnectTimer, "reconnectTimer", 1000, true, false,
       &AppController::onReconnectTimer},
      {TimerStage::Backends, &AppController::m_stableTimer, "stableTimer", 60000, true, false,
       &AppController::onStableTimer},
      {TimerStage::Backends, &AppController::m_serviceWaitTimer, "serviceWaitTimer", 15000, true, false,
       &AppController::onServiceWaitTimeout},
      {TimerStage::SystemEvents, &AppController::m_restartTimer, "restartTimer", 900, true, false,
       &AppController::onRestartTimer},
      {TimerStage::Latency, &AppController::m_measureTimer, "measureTimer", 10000, false, false,
       &AppController::measureActive},
      {TimerStage::Latency, &AppController::m_firstMeasureTimer, "firstMeasureTimer", 700, true, false,
       &AppController::measureActive},
      {TimerStage::Latency, &AppController::m_subscriptionTimer, "subscriptionTimer", 10 * 60 * 1000, false,
       true, &AppController::checkSubscriptionsDue},
      {TimerStage::Latency, &AppController::m_dataPathTimer, "tunDataPathTimer", 2500, true, false,
       &AppController::onDataPathTimer},
      {TimerStage::Latency, &AppController::m_tunnelRetryTimer, "tunnelRetryTimer", 2000, true, false,
       &AppController::onTunnelRetryTimer},
      {TimerStage::Load, nullptr, "startupTimer", 1500, true, true, &AppController::runStartupTasks},
      {TimerStage::Load, nullptr, "firstSubscriptionCheckTimer", 5000, true, true,
       &AppController::checkSubscriptionsDue},
  };
  for (const TimerSpec& entry : kTimers) {
    if (entry.stage != stage)
      continue;
    auto* timer = new QTimer(this);
    timer->setObjectName(QLatin1String(entry.name));
    timer->setInterval(entry.intervalMs);
    timer->setSingleShot(entry.singleShot);
    if (entry.member) {
      this->*entry.member = timer;
      connect(timer, &QTimer::timeout, this, entry.onTimeout);
    } else {
      connect(timer, &QTimer::timeout, this, [this, timer, handler = entry.onTimeout] {
        timer->deleteLater();
        (this->*handler)();
      });
    }
    if (entry.startNow)
      timer->start();
  }
}

AppController::AppController(QObject* parent)
    : QObject(parent), m_versionCancel(std::make_shared<std::atomic<bool>>(false)) {
  // The start-up code refuses a folder that is not the user's before the
  // controller exists; here only a missing one is made.
  platform::prepareDataDirectory();
  m_dataDir = platform::dataDirectory();
  m_coresDir = QDir(platform::programDirPath()).filePath(QStringLiteral("cores"));
  m_deviceInfo = platform::deviceInfo();
  m_elevated = platform::isElevated();

  m_network = new QNetworkAccessManager(this);
  m_network->setProxy(QNetworkProxy::NoProxy);

  m_trafficMonitor = new TrafficMonitor(this);
  connect(m_trafficMonitor, &TrafficMonitor::sample, this, &AppController::traffic);

  m_updater = new Updater(this);
  m_updater->proxyProvider = [this] { return requestProxy(); };
  connect(m_updater, &Updater::logLine, this,
          [this](const QString& text) { addLog(QStringLiteral("app"), text); });
  connect(m_updater, &Updater::finished, this, [this](bool manual) {
    if (manual)
      Q_EMIT notice(m_updater->lastCheckText(), m_updater->outcome() == Updater::Failed);
  });

  m_installer = new UpdateInstaller(QDir(m_dataDir).filePath(datafolder::kUpdatesFolder), this);
  // Connected before the start-up code connects its own quit, so the marker is written first.
  connect(m_installer, &UpdateInstaller::quitRequested, this, &AppController::writeResumeMarker);
  m_installer->proxyProvider = [this] { return requestProxy(); };
  connect(m_installer, &UpdateInstaller::logLine, this,
          [this](const QString& text) { addLog(QStringLiteral("app"), text); });

  m_localBackend = new LocalBackend(m_coresDir, QDir(m_dataDir).filePath(datafolder::kRunFolder), this);
  m_serviceBackend = new ServiceBackend(m_coresDir, this);
  wireBackend(m_localBackend);
  wireBackend(m_serviceBackend);
  connect(m_serviceBackend, &ServiceBackend::availabilityChanged, this,
          &AppController::onServiceAvailabilityChanged);
  connect(m_serviceBackend, &ServiceBackend::adopted, this, &AppController::adoptServiceConnection);
  createTimers(TimerStage::Backends);

  m_serviceInstalled = platform::serviceInstalled();
  m_systemEvents = new platform::SystemEvents(this);
  connect(m_systemEvents, &platform::SystemEvents::resumed, this, &AppController::onResumed);
  connect(m_systemEvents, &platform::SystemEvents::networkChanged, this, &AppController::onNetworkChanged);
  createTimers(TimerStage::SystemEvents);

  m_delayTester = new DelayTester(
      m_coresDir, QDir(m_dataDir).filePath(datafolder::kRunFolder),
      [this](const QString& id, int port) { return buildProbe(id, port); }, this);
  m_delayTester->interfaceProvider = [] { return platform::bypassInterface(); };
  connect(m_delayTester, &DelayTester::result, this, &AppController::onProbeResult);
  connect(m_delayTester, &DelayTester::idle, this, &AppController::onTesterIdle);
  createTimers(TimerStage::Latency);

  load();
  dropRefusedDns();
  ensureLocalAuth();
  loadCoreVersions();
  createTimers(TimerStage::Load);
}

AppController::~AppController() {
  m_versionCancel->exchange(true);
  if (m_versionThread) {
    m_versionThread->wait();
    delete m_versionThread;
  }
}

void AppController::wireBackend(Backend* backend) {
  // A backend that no longer carries the connection (the other one, or a
  // late event after a switch) must not move the state; its log lines still count.
  connect(backend, &Backend::started, this, [this, backend] {
    if (backend == m_activeBackend)
      onBackendStarted();
  });
  connect(backend, &Backend::failed, this, [this, backend](const QString& error) {
    if (backend == m_activeBackend)
      onBackendFailed(error);
  });
  connect(backend, &Backend::stopped, this, [this, backend] {
    if (backend == m_activeBackend)
      onBackendStopped();
  });
  connect(backend, &Backend::logLine, this, &AppController::addLog);
}

void AppController::onReconnectTimer() {
  if (m_reconnectPending && m_status == ConnStatus::Connecting && !m_activeBackend)
    startConnection();
}

void AppController::onStableTimer() {
  m_retryCount = 0;
  m_tunFailures = 0;
}

void AppController::onRestartTimer() {
  if (m_status == ConnStatus::Connecting || m_status == ConnStatus::Connected)
    restartSelected();
}

void AppController::onDataPathTimer() {
  if (m_dataPathEpoch == m_pingEpoch && m_status == ConnStatus::Connected)
    verifyTunDataPath();
}

void AppController::onTunnelRetryTimer() {
  if (m_tunnelRetryEpoch == m_pingEpoch)
    checkTunnel(2);
  else
    m_tunnelCheckRunning = false;
}

void AppController::onServiceAvailabilityChanged() {
  const bool available = m_serviceBackend->available();
  if (!available && m_activeBackend == m_serviceBackend && m_status != ConnStatus::Disconnected)
    onBackendFailed(QStringLiteral("Служба Davad VPN остановлена"));
  m_serviceInstalled = available || platform::serviceInstalled();
  Q_EMIT serviceChanged();
  if (available && m_waitingForService) {
    m_serviceWaitTimer->stop();
    m_waitingForService = false;
    // Idle after an install that asked to connect; Connecting while an attempt waited.
    if (isIdle(m_status))
      connectSelected();
    else if (m_status == ConnStatus::Connecting && !m_activeBackend)
      startConnection();
  }
}

bool AppController::serviceAvailable() const {
  return m_serviceBackend->available();
}

void AppController::setStatus(ConnStatus status, const QString& text) {
  qCDebug(lcConnection) << "status" << static_cast<int>(m_status) << "->" << static_cast<int>(status) << text;
  m_status = status;
  m_statusText = text;
  if (isIdle(status)) {
    m_active = {};
    m_connectedSince = {};
    m_tunnelCheckRunning = false;
    resetActivePing();
  } else if (status != ConnStatus::Connected) {
    resetActivePing();
  }
  Q_EMIT connectionChanged();
}

const Profile* AppController::profileById(const QString& id) const {
  if (!m_profileIndexValid) {
    m_profileIndex.clear();
    m_profileIndex.reserve(m_profiles.size());
    for (qsizetype i = 0; i < m_profiles.size(); ++i)
      m_profileIndex.insert(m_profiles.at(i).id, i);
    m_profileIndexValid = true;
  }
  const auto it = m_profileIndex.constFind(id);
  return it == m_profileIndex.cend() ? nullptr : &m_profiles.at(*it);
}

const Subscription* AppController::subscriptionById(const QString& id) const {
  for (const Subscription& subscription : m_subscriptions) {
    if (subscription.id == id)
      return &subscription;
  }
  return nullptr;
}

Subscription* AppController::subscriptionRef(const QString& id) {
  for (Subscription& subscription : m_subscriptions) {
    if (subscription.id == id)
      return &subscription;
  }
  return nullptr;
}

void AppController::shutdown() {
  m_restartAfterStop = false;
  m_userStopped = true;
  m_reconnectTimer->stop();
  m_serviceWaitTimer->stop();
  m_waitingForService = false;
  m_reconnectPending = false;
  m_tunRetry = false;
  if (m_activeBackend && m_status != ConnStatus::Disconnected) {
    m_activeBackend->stop();
    m_serviceBackend->flush();
  }
  m_trafficMonitor->stop();
  m_delayTester->cancel();
  m_versionCancel->store(true);
  platform::clearSystemProxy(platform::ProxyClear::IfOurs);
  saveNow();
}

}  // namespace davad
