#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QHostAddress>
#include <QTcpServer>
#include <QTimer>

#include "app/appcontroller.h"
#include "app/connectionsettings.h"
#include "app/launchspecs.h"
#include "gen/errors.h"
#include "gen/runplan.h"
#include "model/util_ids.h"
#include "platform/adapters.h"
#include "platform/platformid.h"
#include "platform/serviceinstall.h"
#include "runtime/localbackend.h"
#include "runtime/procspec.h"
#include "runtime/servicebackend.h"
#include "runtime/trafficmonitor.h"

namespace davad {

namespace {

const QString kApp = QStringLiteral("app");

// Two distinct free loopback ports, held together while they are read.
std::pair<int, int> reservePorts() {
  QTcpServer first;
  QTcpServer second;
  if (!first.listen(QHostAddress::LocalHost, 0) || !second.listen(QHostAddress::LocalHost, 0))
    return {0, 0};
  return {first.serverPort(), second.serverPort()};
}

// "Подключение: …", the log line of a start.
QString startLine(const QString& name, const QString& core, const AppSettings& effective, bool tun,
                  const QString& iface, bool viaService) {
  QString how = QStringLiteral("системный прокси");
  if (tun) {
    how = QStringLiteral("TUN (%1, MTU %2)").arg(effective.tunStack).arg(effective.tunMtu);
    if (!iface.isEmpty())
      how += QStringLiteral(" · адаптер %1").arg(iface);
  }
  return QStringLiteral("Подключение: %1 · ядро %2 · %3%4")
      .arg(name, core, how, viaService ? QStringLiteral(" · через службу") : QString());
}

bool portFree(int port, bool anyAddress) {
  QTcpServer server;
  return server.listen(anyAddress ? QHostAddress(QHostAddress::Any) : QHostAddress(QHostAddress::LocalHost),
                       static_cast<quint16>(port));
}

}  // namespace

AppSettings AppController::connectionSettings() const {
  return davad::connectionSettings(m_settings, m_localAuthAuto, m_tunFallback);
}

QNetworkProxy AppController::localProxy(int port) const {
  QNetworkProxy proxy(QNetworkProxy::Socks5Proxy, QHostAddress(QHostAddress::LocalHost).toString(),
                      static_cast<quint16>(port));
  const AppSettings effective = connectionSettings();
  if (!effective.proxyUser.isEmpty() && !effective.proxyPass.isEmpty()) {
    proxy.setUser(effective.proxyUser);
    proxy.setPassword(effective.proxyPass);
  }
  return proxy;
}

QNetworkProxy AppController::requestProxy() const {
  if (m_status == ConnStatus::Connected && m_active.mixedPort > 0)
    return localProxy(m_active.mixedPort);
  return QNetworkProxy(QNetworkProxy::NoProxy);
}

GenEnv AppController::makeEnv(int clashPort, const QString& secret, int metricsPort) const {
  GenEnv env;
  env.platform = platform::platformId();
  env.clashPort = clashPort;
  env.clashSecret = secret;
  env.metricsPort = metricsPort;
  const QDir cores(m_coresDir);
  for (const QString& name : {QStringLiteral("geoip-ru"), QStringLiteral("geosite-category-ru")}) {
    const QString path = cores.filePath(name + QStringLiteral(".srs"));
    if (QFile::exists(path))
      env.ruleSets.insert(name, path);
  }
  env.xrayGeoData = QFile::exists(cores.filePath(QStringLiteral("geoip.dat"))) &&
                    QFile::exists(cores.filePath(QStringLiteral("geosite.dat")));
  if (m_settings.mode == connmode::tun) {
    const QString adapter = platform::physicalInterface();
    if (!adapter.isEmpty())
      env.bindInterface = adapter;
  }
  return env;
}

void AppController::startStats() {
  if (m_active.stats == ActiveConnection::Stats::Clash)
    m_trafficMonitor->startClash(m_active.clashPort, m_active.clashSecret);
  else
    m_trafficMonitor->startXray(m_active.metricsPort);
}

void AppController::startConnection() {
  m_userStopped = false;
  const Profile* profile = profileById(m_selectedId);
  if (!profile) {
    m_reconnectPending = false;
    if (m_status == ConnStatus::Connecting)
      setStatus(ConnStatus::Disconnected, QString());
    Q_EMIT notice(QStringLiteral("Сначала добавьте сервер или подписку"), true);
    return;
  }
  const auto [clashPort, metricsPort] = reservePorts();
  if (clashPort == 0 || metricsPort == 0) {
    endStart(QStringLiteral("Не удалось выделить локальные служебные порты"));
    return;
  }
  const QString secret = randomId(16);
  const GenEnv env = makeEnv(clashPort, secret, metricsPort);
  const AppSettings effective = connectionSettings();

  RunPlan plan;
  try {
    plan = buildRunPlan(*profile, effective, env);
  } catch (const UnsupportedProfile& error) {
    endStart(error.message);
    return;
  }
  const bool viaService = m_serviceBackend->available();

  if (plan.tun && !viaService && !m_elevated) {
    awaitService(profile->id, plan.core);
    return;
  }

  if (m_settings.allowLan && !effective.allowLan)
    addLog(kApp, QStringLiteral("Доступ из локальной сети не включён: в режиме «Только браузер» для него "
                                "нужен свой логин и пароль локального порта"));
  if (!portFree(effective.mixedPort, effective.allowLan)) {
    const QString text = QStringLiteral("Порт %1 занят другой программой — измените его в настройках")
                             .arg(m_settings.mixedPort);
    if (!m_reconnectPending || !scheduleReconnect(text))
      endStart(text);
    return;
  }

  const bool bindXray = plan.tun && env.bindInterface && !effective.ipv6;
  const QList<ProcSpec> processes = launchSpecs(plan, bindXray ? env.bindInterface : std::nullopt, clashPort);

  const bool xray = plan.core == CoreKind::Xray;
  m_active = ActiveConnection{
      .profileId = profile->id,
      .core = coreId(plan.core),
      .mode = plan.tun ? connmode::tun : connmode::proxy,
      .mixedPort = plan.mixedPort,
      .stats = xray ? ActiveConnection::Stats::Xray : ActiveConnection::Stats::Clash,
      .clashPort = clashPort,
      .clashSecret = secret,
      .metricsPort = metricsPort,
      .iface = plan.tun && xray && env.bindInterface ? *env.bindInterface : QString(),
      .since = QDateTime::currentMSecsSinceEpoch(),
  };
  m_realityWarned = false;
  m_activeBackend = viaService ? static_cast<Backend*>(m_serviceBackend) : m_localBackend;
  setStatus(ConnStatus::Connecting, QString());
  addLog(kApp, startLine(profile->name, m_active.core, effective, plan.tun, m_active.iface, viaService));
  m_activeBackend->start(processes, m_active.toTag());
}

void AppController::endStart(const QString& error) {
  m_reconnectPending = false;
  setStatus(ConnStatus::Error, error);
}

void AppController::awaitService(const QString& profileId, CoreKind core) {
  if (!platform::serviceInstalled()) {
    m_reconnectPending = false;
    if (m_status == ConnStatus::Error || m_status == ConnStatus::Connecting)
      setStatus(ConnStatus::Disconnected, QString());
    Q_EMIT serviceRequired();
    return;
  }
  m_waitingForService = true;
  if (!m_serviceWaitTimer->isActive()) {
    m_serviceWaitTimer->start();
    addLog(kApp, QStringLiteral("Ожидание службы Davad VPN…"));
  }
  m_active = ActiveConnection();
  m_active.profileId = profileId;
  m_active.core = coreId(core);
  m_active.mode = connmode::tun;
  setStatus(ConnStatus::Connecting, QString());
}

}  // namespace davad
