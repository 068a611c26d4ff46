#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QHostAddress>
#include <QTcpServer>
#include <QTimer>

#include "app/appcontroller.h"
#include "app/connectionsettings.h"
#include "app/tunadapt.h"
#include "gen/errors.h"
#include "gen/runplan.h"
#include "model/util_ids.h"
#include "platform/adapters.h"
#include "platform/platformid.h"
#include "platform/serviceinstall.h"
#include "runtime/localbackend.h"
#include "runtime/probe.h"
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
  const QString key = QStringLiteral("mixedPort");
  if (m_status == ConnStatus::Connected && m_activeTag.contains(key))
    return localProxy(m_activeTag.value(key).toInt());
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

void AppController::startStats(const QJsonObject& tag) {
  if (tag.value(QStringLiteral("stats")).toString() == QLatin1String("clash"))
    m_trafficMonitor->startClash(tag.value(QStringLiteral("clashPort")).toInt(),
                                 tag.value(QStringLiteral("clashSecret")).toString());
  else
    m_trafficMonitor->startXray(tag.value(QStringLiteral("metricsPort")).toInt());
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
    m_reconnectPending = false;
    setStatus(ConnStatus::Error, QStringLiteral("Не удалось выделить локальные служебные порты"));
    return;
  }
  const QString secret = randomId(16);
  const GenEnv env = makeEnv(clashPort, secret, metricsPort);
  const AppSettings effective = connectionSettings();

  RunPlan plan;
  try {
    plan = buildRunPlan(*profile, effective, env);
  } catch (const UnsupportedProfile& error) {
    m_reconnectPending = false;
    setStatus(ConnStatus::Error, error.message);
    return;
  }
  const bool viaService = m_serviceBackend->available();

  if (plan.tun && !viaService && !m_elevated) {
    if (platform::serviceInstalled()) {
      m_waitingForService = true;
      if (!m_serviceWaitTimer->isActive()) {
        m_serviceWaitTimer->start();
        addLog(kApp, QStringLiteral("Ожидание службы Davad VPN…"));
      }
      m_status = ConnStatus::Connecting;
      m_statusText.clear();
      m_activeProfileId = profile->id;
      m_activeCore = coreId(plan.core);
      m_activeMode = connmode::tun;
      Q_EMIT connectionChanged();
      return;
    }
    m_reconnectPending = false;
    if (m_status == ConnStatus::Error || m_status == ConnStatus::Connecting)
      setStatus(ConnStatus::Disconnected, QString());
    Q_EMIT serviceRequired();
    return;
  }

  if (m_settings.allowLan && !effective.allowLan)
    addLog(kApp, QStringLiteral("Доступ из локальной сети не включён: в режиме «Только браузер» для него "
                                "нужен свой логин и пароль локального порта"));
  if (!portFree(effective.mixedPort, effective.allowLan)) {
    const QString text = QStringLiteral("Порт %1 занят другой программой — измените его в настройках")
                             .arg(m_settings.mixedPort);
    if (m_reconnectPending && scheduleReconnect(text))
      return;
    m_reconnectPending = false;
    setStatus(ConnStatus::Error, text);
    return;
  }

  const bool bindXray = plan.tun && env.bindInterface && !effective.ipv6;
  QList<ProcSpec> processes;
  for (const CoreProcessSpec& process : plan.processes) {
    ProcSpec launch{process.core, process.role, process.config, 0};
    if (plan.tun) {
      if (process.core == CoreKind::Xray && bindXray)
        probe::bindToInterface(CoreKind::Xray, launch.config, *env.bindInterface);
      else if (process.core == CoreKind::SingBox)
        addTunRejectRule(launch.config);
    }
    launch.readyPort = process.role == QLatin1String("front") ? clashPort : plan.mixedPort;
    processes.append(launch);
  }

  const bool xray = plan.core == CoreKind::Xray;
  const QString iface = plan.tun && xray && env.bindInterface ? *env.bindInterface : QString();
  m_activeTag = QJsonObject{
      {QStringLiteral("profileId"), profile->id},
      {QStringLiteral("core"), coreId(plan.core)},
      {QStringLiteral("mode"), plan.tun ? connmode::tun : connmode::proxy},
      {QStringLiteral("mixedPort"), plan.mixedPort},
      {QStringLiteral("stats"), xray ? QStringLiteral("xray") : QStringLiteral("clash")},
      {QStringLiteral("clashPort"), clashPort},
      {QStringLiteral("clashSecret"), secret},
      {QStringLiteral("metricsPort"), metricsPort},
      {QStringLiteral("iface"), iface},
      {QStringLiteral("since"), QDateTime::currentMSecsSinceEpoch()},
  };
  m_realityWarned = false;
  m_status = ConnStatus::Connecting;
  m_activeBackend = viaService ? static_cast<Backend*>(m_serviceBackend) : m_localBackend;
  m_statusText.clear();
  m_activeProfileId = profile->id;
  m_activeCore = coreId(plan.core);
  m_activeMode = plan.tun ? connmode::tun : connmode::proxy;
  Q_EMIT connectionChanged();

  QString how = QStringLiteral("системный прокси");
  if (plan.tun) {
    how = QStringLiteral("TUN (%1, MTU %2)").arg(effective.tunStack).arg(effective.tunMtu);
    if (!iface.isEmpty())
      how += QStringLiteral(" · адаптер %1").arg(iface);
  }
  addLog(kApp, QStringLiteral("Подключение: %1 · ядро %2 · %3%4")
                   .arg(profile->name, m_activeCore, how,
                        viaService ? QStringLiteral(" · через службу") : QString()));
  m_activeBackend->start(processes, m_activeTag);
}

}  // namespace davad
