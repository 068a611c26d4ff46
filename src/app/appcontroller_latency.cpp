#include <QElapsedTimer>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

#include <algorithm>

#include "app/appcontroller.h"
#include "app/connectivitycheck.h"
#include "app/fastest.h"
#include "gen/corechoice.h"
#include "gen/errors.h"
#include "gen/runplan.h"
#include "platform/adapters.h"
#include "runtime/delaytester.h"
#include "runtime/procspec.h"

namespace davad {

namespace {

constexpr int kActiveProbeTimeoutMs = 6000;
constexpr int kActiveProbeRequests = 2;

}  // namespace

void AppController::ping(const QStringList& ids) {
  const QString bypass = platform::bypassInterface();
  QStringList queue;
  bool refused = false;
  for (const QString& id : ids) {
    const Profile* profile = profileById(id);
    if (!profile || m_latency.value(id, latency::none) == latency::pending)
      continue;
    // The running connection is measured through its own port instead.
    if (id == m_active.profileId && m_status == ConnStatus::Connected)
      continue;
    if (!canProbeNow(*profile, bypass)) {
      refused = true;
      continue;
    }
    m_latency.insert(id, latency::pending);
    queue.append(id);
    Q_EMIT latencyChanged(id);
  }
  if (queue.isEmpty()) {
    if (refused)
      Q_EMIT notice(QStringLiteral("В режиме «Весь трафик» задержку этих серверов можно измерить только "
                                   "при отключённом VPN"),
                    false);
    return;
  }
  m_delayTester->enqueue(queue);
  Q_EMIT pingingChanged();
}

void AppController::pingAll() {
  QStringList ids;
  ids.reserve(m_profiles.size());
  for (const Profile& profile : std::as_const(m_profiles))
    ids.append(profile.id);
  ping(ids);
}

bool AppController::pinging() const {
  return m_delayTester->busy();
}

bool AppController::canProbeNow(const Profile& profile, const QString& bypass) const {
  if (m_active.mode != connmode::tun)
    return true;
  if (m_status != ConnStatus::Connecting && m_status != ConnStatus::Connected &&
      m_status != ConnStatus::Disconnecting)
    return true;
  if (!bypass.isEmpty())
    return true;
  // Probes leave through the tunnel; only Xray's own outbound binding gets them past it.
  if (m_active.core != coreId(CoreKind::Xray))
    return false;
  try {
    return pickCore(profile, m_settings.preferredCore) == CoreKind::Xray;
  } catch (const UnsupportedProfile&) {
    // The tester reports such a server as failed without starting anything.
    return true;
  }
}

std::optional<ProcSpec> AppController::buildProbe(const QString& id, int port) const {
  const Profile* profile = profileById(id);
  if (!profile)
    return std::nullopt;
  // A plain local proxy for the probe; the user's core, DNS, IPv6 and TUN choices stay.
  AppSettings settings = m_settings;
  settings.mode = connmode::proxy;
  settings.mixedPort = port;
  settings.allowLan = false;
  settings.routing = routing::global;
  settings.rulesDirect.clear();
  settings.rulesProxy.clear();
  settings.rulesBlock.clear();
  settings.appMode = appmode::all;
  settings.apps.clear();
  settings.proxyUser.clear();
  settings.proxyPass.clear();
  settings.logLevel = QStringLiteral("error");

  GenEnv env = makeEnv(0, QString(), 0);
  env.clashPort.reset();
  env.clashSecret.reset();
  env.metricsPort.reset();

  RunPlan plan;
  try {
    plan = buildRunPlan(*profile, settings, env);
  } catch (const UnsupportedProfile&) {
    return std::nullopt;
  }
  if (plan.processes.size() != 1)
    return std::nullopt;
  const CoreProcessSpec& process = plan.processes.first();
  return ProcSpec{process.core, QStringLiteral("main"), process.config, 0};
}

void AppController::onProbeResult(const QString& id, int ms) {
  if (!profileById(id))
    return;
  m_latency.insert(id, ms < 0 ? latency::failed : ms);
  Q_EMIT latencyChanged(id);
}

void AppController::onTesterIdle() {
  Q_EMIT pingingChanged();
  if (m_pickFastestWhenIdle) {
    m_pickFastestWhenIdle = false;
    pickFastest();
  }
}

void AppController::pickFastest() {
  const Profile* fastest = fastestProfile(m_profiles, m_latency);
  if (!fastest) {
    Q_EMIT notice(QStringLiteral("Ни один сервер не ответил"), true);
    return;
  }
  const QString id = fastest->id;
  Q_EMIT notice(QStringLiteral("Самый быстрый: %1 · %2 мс").arg(fastest->name).arg(m_latency.value(id)),
                false);
  selectProfile(id);
}

void AppController::selectFastest() {
  const bool measured = std::any_of(m_profiles.cbegin(), m_profiles.cend(), [this](const Profile& profile) {
    return m_latency.value(profile.id, latency::none) >= 0;
  });
  if (measured && !pinging()) {
    pickFastest();
    return;
  }
  if (m_profiles.isEmpty()) {
    Q_EMIT notice(QStringLiteral("Сначала добавьте подписку"), false);
    return;
  }
  m_pickFastestWhenIdle = true;
  Q_EMIT notice(QStringLiteral("Проверяем серверы…"), false);
  pingAll();
  // Nothing could be queued: pick from what there is. (A run that ended
  // inside pingAll has picked already.)
  if (!pinging() && m_pickFastestWhenIdle) {
    m_pickFastestWhenIdle = false;
    pickFastest();
  }
}

void AppController::resetActivePing() {
  ++m_pingEpoch;
  m_activeMeasuring = false;
  m_measureTimer->stop();
  m_firstMeasureTimer->stop();
  if (m_activeProbeNetwork) {
    m_activeProbeNetwork->deleteLater();
    m_activeProbeNetwork = nullptr;
  }
  const bool hadValue = m_activeLatency != latency::none;
  m_activeLatency = latency::none;
  if (hadValue)
    Q_EMIT activeLatencyChanged(latency::none);
  if (m_status == ConnStatus::Connected) {
    if (m_foreground)
      m_measureTimer->start();
    // The first measurement comes whether the window is shown or not.
    m_firstMeasureTimer->start();
  }
}

void AppController::measureActive() {
  if (m_status != ConnStatus::Connected || m_activeMeasuring)
    return;
  const int port = m_active.mixedPort;
  if (port <= 0)
    return;
  if (!m_activeProbeNetwork) {
    m_activeProbeNetwork = new QNetworkAccessManager(this);
    m_activeProbeNetwork->setProxy(localProxy(port));
  }
  m_activeMeasuring = true;
  activeProbeStep(m_pingEpoch, kActiveProbeRequests, latency::failed);
}

void AppController::activeProbeStep(quint64 epoch, int remaining, int best) {
  if (epoch != m_pingEpoch || !m_activeProbeNetwork)
    return;
  QNetworkRequest request(connectivityCheckUrl());
  request.setTransferTimeout(kActiveProbeTimeoutMs);
  request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
  QElapsedTimer elapsed;
  elapsed.start();
  QNetworkReply* reply = m_activeProbeNetwork->head(request);
  connect(reply, &QNetworkReply::finished, this, [this, reply, elapsed, epoch, remaining, best]() mutable {
    reply->deleteLater();
    // A reply of an earlier connection, or of one that has gone.
    if (epoch != m_pingEpoch)
      return;
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (reply->error() == QNetworkReply::NoError && status >= 200 && status <= 399) {
      const int ms = static_cast<int>(std::max<qint64>(1, elapsed.elapsed()));
      if (best < 0 || best >= ms)
        best = ms;
      if (remaining > 1) {
        activeProbeStep(epoch, remaining - 1, best);
        return;
      }
    }
    m_activeMeasuring = false;
    m_activeLatency = best;
    if (profileById(m_active.profileId)) {
      m_latency.insert(m_active.profileId, best);
      Q_EMIT latencyChanged(m_active.profileId);
    }
    Q_EMIT activeLatencyChanged(best);
  });
}

void AppController::setForeground(bool shown) {
  if (m_foreground == shown)
    return;
  m_foreground = shown;
  if (shown && m_status == ConnStatus::Connected) {
    m_measureTimer->start();
    measureActive();
  } else {
    m_measureTimer->stop();
  }
}

}  // namespace davad
