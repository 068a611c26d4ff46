#include <QDir>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QThread>
#include <QTimer>

#include "app/appcontroller.h"
#include "app/datadir.h"
#include "platform/adapters.h"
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

QTimer* namedTimer(QObject* parent, const QString& name, int intervalMs, bool singleShot) {
  auto* timer = new QTimer(parent);
  timer->setObjectName(name);
  timer->setInterval(intervalMs);
  timer->setSingleShot(singleShot);
  return timer;
}

}  // namespace

AppController::AppController(QObject* parent)
    : QObject(parent), m_versionCancel(std::make_shared<std::atomic<bool>>(false)) {
  m_dataDir = dataDirectory();
  QDir().mkpath(m_dataDir);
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

  m_installer = new UpdateInstaller(QDir(m_dataDir).filePath(QStringLiteral("updates")), this);
  // Connected before the start-up code connects its own quit, so the marker is written first.
  connect(m_installer, &UpdateInstaller::quitRequested, this, &AppController::writeResumeMarker);
  m_installer->proxyProvider = [this] { return requestProxy(); };
  connect(m_installer, &UpdateInstaller::logLine, this,
          [this](const QString& text) { addLog(QStringLiteral("app"), text); });

  m_localBackend = new LocalBackend(m_coresDir, QDir(m_dataDir).filePath(QStringLiteral("run")), this);
  m_serviceBackend = new ServiceBackend(m_coresDir, this);
  wireBackend(m_localBackend);
  wireBackend(m_serviceBackend);
  connect(m_serviceBackend, &ServiceBackend::availabilityChanged, this,
          &AppController::onServiceAvailabilityChanged);
  connect(m_serviceBackend, &ServiceBackend::adopted, this, &AppController::adoptServiceConnection);

  m_saveTimer = namedTimer(this, QStringLiteral("saveTimer"), 400, true);
  connect(m_saveTimer, &QTimer::timeout, this, &AppController::saveNow);
  m_reconnectTimer = namedTimer(this, QStringLiteral("reconnectTimer"), 1000, true);
  connect(m_reconnectTimer, &QTimer::timeout, this, [this] {
    if (m_reconnectPending && m_status == ConnStatus::Connecting && !m_activeBackend)
      startConnection();
  });
  m_stableTimer = namedTimer(this, QStringLiteral("stableTimer"), 60000, true);
  connect(m_stableTimer, &QTimer::timeout, this, [this] {
    m_retryCount = 0;
    m_tunFailures = 0;
  });
  m_serviceWaitTimer = namedTimer(this, QStringLiteral("serviceWaitTimer"), 15000, true);
  connect(m_serviceWaitTimer, &QTimer::timeout, this, &AppController::onServiceWaitTimeout);

  m_serviceInstalled = platform::serviceInstalled();
  m_systemEvents = new platform::SystemEvents(this);
  connect(m_systemEvents, &platform::SystemEvents::resumed, this, &AppController::onResumed);
  connect(m_systemEvents, &platform::SystemEvents::networkChanged, this, &AppController::onNetworkChanged);
  m_restartTimer = namedTimer(this, QStringLiteral("restartTimer"), 900, true);
  connect(m_restartTimer, &QTimer::timeout, this, [this] {
    if (m_status == ConnStatus::Connecting || m_status == ConnStatus::Connected)
      connectSelected();
  });

  m_delayTester = new DelayTester(
      m_coresDir, QDir(m_dataDir).filePath(QStringLiteral("run")),
      [this](const QString& id, int port) { return buildProbe(id, port); }, this);
  m_delayTester->interfaceProvider = [] { return platform::bypassInterface(); };
  connect(m_delayTester, &DelayTester::result, this, &AppController::onProbeResult);
  connect(m_delayTester, &DelayTester::idle, this, &AppController::onTesterIdle);

  m_measureTimer = namedTimer(this, QStringLiteral("measureTimer"), 10000, false);
  connect(m_measureTimer, &QTimer::timeout, this, &AppController::measureActive);
  m_firstMeasureTimer = namedTimer(this, QStringLiteral("firstMeasureTimer"), 700, true);
  connect(m_firstMeasureTimer, &QTimer::timeout, this, &AppController::measureActive);
  m_subscriptionTimer = namedTimer(this, QStringLiteral("subscriptionTimer"), 10 * 60 * 1000, false);
  connect(m_subscriptionTimer, &QTimer::timeout, this, &AppController::checkSubscriptionsDue);
  m_subscriptionTimer->start();
  m_dataPathTimer = namedTimer(this, QStringLiteral("tunDataPathTimer"), 2500, true);
  connect(m_dataPathTimer, &QTimer::timeout, this, [this] {
    if (m_dataPathEpoch == m_pingEpoch && m_status == ConnStatus::Connected)
      verifyTunDataPath();
  });
  m_tunnelRetryTimer = namedTimer(this, QStringLiteral("tunnelRetryTimer"), 2000, true);
  connect(m_tunnelRetryTimer, &QTimer::timeout, this, [this] {
    if (m_tunnelRetryEpoch == m_pingEpoch)
      checkTunnel(2);
    else
      m_tunnelCheckRunning = false;
  });

  load();
  ensureLocalAuth();
  loadCoreVersions();

  QTimer* startup = namedTimer(this, QStringLiteral("startupTimer"), 1500, true);
  connect(startup, &QTimer::timeout, this, [this, startup] {
    startup->deleteLater();
    runStartupTasks();
  });
  startup->start();
  QTimer* firstDueCheck = namedTimer(this, QStringLiteral("firstSubscriptionCheckTimer"), 5000, true);
  connect(firstDueCheck, &QTimer::timeout, this, [this, firstDueCheck] {
    firstDueCheck->deleteLater();
    checkSubscriptionsDue();
  });
  firstDueCheck->start();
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
  m_status = status;
  m_statusText = text;
  if (isIdle(status)) {
    m_activeProfileId.clear();
    m_activeCore.clear();
    m_activeMode.clear();
    m_activeTag = {};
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
  platform::clearSystemProxy(false);
  saveNow();
}

}  // namespace davad
