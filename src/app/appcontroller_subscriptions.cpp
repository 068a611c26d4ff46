#include "app/appcontroller.h"

#include "app/replytext.h"
#include "app/subscriptionmerge.h"
#include "app/subscriptionrequest.h"
#include "import/netpolicy.h"
#include "import/subscription.h"
#include "import/subscriptionheaders.h"
#include "model/util_numbers.h"
#include "update/redirectfollower.h"

#include <QDateTime>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <QVariant>

#include <algorithm>
#include <memory>

namespace davad {

namespace {

constexpr int kTransferTimeoutMs = 20000;
// The whole refresh, every request and redirect of it: a body that trickles
// in for ever must not keep the subscription in flight for ever.
constexpr int kDeadlineMs = 60000;
constexpr qint64 kMaxBodyBytes = 16 * 1024 * 1024;
// Cross-origin re-issues stop after this depth.
constexpr int kMaxReissueDepth = 3;
const char kRedirectProperty[] = "davadRedirect";

const QString kNoConnection = QStringLiteral("Нет связи с сервером подписки");
const QString kDeviceLimit = QStringLiteral("Превышен лимит устройств для этой подписки");
// A subscription keeps its first servers; the rest of a huge body is counted, not read.
const BodyLimit kServerLimit{Subscription::maxServers, {}};

int httpStatus(const QNetworkReply* reply) {
  return reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
}

// What the reply's status and headers refuse; empty when the body is to be read.
QString replyErrorText(bool failed, const SubscriptionMeta& meta, int status) {
  const QString statusText = QStringLiteral("Сервер подписки ответил ошибкой %1").arg(status);
  if (failed) {
    if (status > 399)
      return meta.hwidLimited ? kDeviceLimit : statusText;
    return kNoConnection;
  }
  if (meta.hwidLimited)
    return kDeviceLimit;
  if (status > 399)
    return statusText;
  return {};
}

// What a body that was read refuses: no server in it.
QString bodyErrorText(const ParsedBody& parsed) {
  if (!parsed.profiles.isEmpty())
    return {};
  if (!parsed.errors.isEmpty())
    return parsed.errors.first();
  return QStringLiteral("В подписке нет серверов");
}

// What the provider tells of the subscription in a reply that is taken.
void applyProviderMeta(Subscription& subscription, const SubscriptionMeta& meta) {
  if (meta.title && !meta.title->isEmpty() && !subscription.customName)
    subscription.name = *meta.title;
  subscription.updateInterval = meta.updateInterval;
  subscription.upload = meta.upload;
  subscription.download = meta.download;
  subscription.total = meta.total;
  subscription.expire = meta.expire;
  subscription.supportUrl = meta.supportUrl;
  subscription.webPageUrl = meta.webPageUrl;
  subscription.announce = meta.announce;
}

}  // namespace

void AppController::updateSubscription(const QString& id) {
  fetchSubscription(id, true);
}

void AppController::updateAllSubscriptions() {
  if (m_subscriptions.isEmpty()) {
    Q_EMIT notice(QStringLiteral("Подписок пока нет"), false);
    return;
  }
  QStringList ids;
  for (const Subscription& subscription : std::as_const(m_subscriptions))
    ids.append(subscription.id);
  for (const QString& id : std::as_const(ids))
    fetchSubscription(id, true);
}

void AppController::checkSubscriptionsDue() {
  const qint64 now = QDateTime::currentMSecsSinceEpoch();
  QStringList due;
  for (const Subscription& subscription : std::as_const(m_subscriptions)) {
    const qint64 hours = subscription.updateInterval.value_or(m_settings.subUpdateHours);
    if (hours <= 0)
      continue;
    if (!subscription.updatedAt || now - *subscription.updatedAt >= hours * 3600000)
      due.append(subscription.id);
  }
  for (const QString& id : std::as_const(due))
    fetchSubscription(id, false);
}

void AppController::fetchSubscription(const QString& id, bool manual) {
  const Subscription* subscription = subscriptionById(id);
  if (!subscription || m_subscriptionsInFlight.contains(id))
    return;
  auto* deadline = new QTimer(this);
  deadline->setObjectName(QStringLiteral("subscriptionDeadlineTimer"));
  deadline->setSingleShot(true);
  deadline->setInterval(kDeadlineMs);
  // Run out, a single shot is no longer active: the callbacks read that as
  // "out of time".
  deadline->start();
  m_subscriptionsInFlight.insert(id, deadline);
  const QUrl panel = panelUrl(QUrl(subscription->url));
  if (!panel.isValid()) {
    fetchSubscriptionLinks(id, manual);
    return;
  }
  subscriptionGet(
      panel,
      [this, id, manual, deadline](QNetworkReply* reply) {
        reply->deleteLater();
        // Out of time: the refresh ends here, without the plain address.
        if (!deadline->isActive()) {
          applySubscriptionReply(id, manual, reply, std::nullopt);
          return;
        }
        const int status = httpStatus(reply);
        const bool failed = reply->error() != QNetworkReply::NoError;
        if (status == 200 && !failed) {
          ParsedBody parsed = parseSubscriptionBody(ReplyText::take(reply), id, kServerLimit);
          if (std::any_of(parsed.profiles.cbegin(), parsed.profiles.cend(), isPanelConfig)) {
            applySubscriptionReply(id, manual, reply, std::move(parsed));
            return;
          }
        } else {
          // A passing failure keeps the panel servers a subscription already holds.
          const bool transient = (status == 0 && failed) || status > 499 || status == 408 || status == 429;
          const bool holdsPanel =
              std::any_of(m_profiles.cbegin(), m_profiles.cend(),
                          [&id](const Profile& p) { return p.groupId == id && isPanelConfig(p); });
          if (transient && holdsPanel) {
            applySubscriptionReply(id, manual, reply, std::nullopt);
            return;
          }
        }
        fetchSubscriptionLinks(id, manual);
      },
      0, true, deadline);
}

void AppController::fetchSubscriptionLinks(const QString& id, bool manual) {
  const Subscription* subscription = subscriptionById(id);
  if (!subscription) {
    if (QTimer* deadline = m_subscriptionsInFlight.take(id))
      deadline->deleteLater();
    return;
  }
  subscriptionGet(
      QUrl(subscription->url),
      [this, id, manual](QNetworkReply* reply) {
        reply->deleteLater();
        applySubscriptionReply(id, manual, reply, std::nullopt);
      },
      0, true, m_subscriptionsInFlight.value(id));
}

// Redirects are followed by hand, one GET a hop: every hop is vetted, and a
// same-origin hop is sent with the same headers while hops are left.
void AppController::subscriptionGet(const QUrl& url, const ReplyHandler& onFinished, int depth,
                                    bool allowDevice, QTimer* deadline) {
  const auto send = [this, allowDevice, deadline](const QUrl& hop) {
    QNetworkRequest request(hop);
    const bool sendDevice = allowDevice && netpolicy::mayReceiveHwid(hop);
    for (const auto& [name, value] : subscriptionRequestHeaders(m_deviceInfo, m_settings)) {
      if (!sendDevice && netpolicy::isDeviceHeader(name))
        continue;
      const QString clean = cleanHeaderValue(value);
      if (!clean.isEmpty())
        request.setRawHeader(name.toLatin1(), clean.toLatin1());
    }
    request.setTransferTimeout(kTransferTimeoutMs);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);

    auto* network = new QNetworkAccessManager(this);
    network->setProxy(requestProxy());
    QNetworkReply* reply = network->get(request);
    ReplyText::collect(reply, kMaxBodyBytes);
    connect(reply, &QObject::destroyed, network, &QObject::deleteLater);
    connect(deadline, &QTimer::timeout, reply, &QNetworkReply::abort);
    connect(reply, &QNetworkReply::downloadProgress, reply, [reply](qint64 received, qint64) {
      if (received > kMaxBodyBytes)
        reply->abort();
    });
    return reply;
  };
  const int maxHops = redirectLimit(depth);
  const auto vet = [maxHops](QNetworkReply* reply, const QUrl& next, int hop) {
    switch (vetRedirect(reply->url(), next)) {
      case RedirectVerdict::Follow:
        return hop <= maxHops;
      case RedirectVerdict::Reissue:
        reply->setProperty(kRedirectProperty, next);
        return false;
      case RedirectVerdict::Refuse:
        return false;
    }
    return false;
  };

  auto* follower = new RedirectFollower(send, vet, this);
  connect(follower, &RedirectFollower::headersReceived, this, [](QNetworkReply* reply) {
    if (reply->header(QNetworkRequest::ContentLengthHeader).toLongLong() > kMaxBodyBytes)
      reply->abort();
  });
  connect(follower, &RedirectFollower::finished, this,
          [this, onFinished, depth, deadline](QNetworkReply* reply) {
            const QUrl next = reply->property(kRedirectProperty).toUrl();
            if (next.isValid() && depth <= kMaxReissueDepth && deadline->isActive()) {
              reply->deleteLater();
              subscriptionGet(next, onFinished, depth + 1, false, deadline);
              return;
            }
            onFinished(reply);
          });
  follower->start(url);
}

void AppController::applySubscriptionReply(const QString& id, bool manual, QNetworkReply* reply,
                                           std::optional<ParsedBody> parsed) {
  if (QTimer* deadline = m_subscriptionsInFlight.take(id))
    deadline->deleteLater();
  Subscription* subscription = subscriptionRef(id);
  if (!subscription)
    return;
  QMap<QString, QString> headers;
  for (const auto& [name, value] : reply->rawHeaderPairs())
    headers.insert(QString::fromLatin1(name).toLower(), QString::fromLatin1(value));
  const SubscriptionMeta meta = parseSubscriptionHeaders(headers);
  const int status = httpStatus(reply);
  subscription->hwidLimited = meta.hwidLimited;

  QString error = replyErrorText(reply->error() != QNetworkReply::NoError, meta, status);
  if (error.isEmpty()) {
    if (!parsed)
      parsed = parseSubscriptionBody(ReplyText::take(reply), id, kServerLimit);
    error = bodyErrorText(*parsed);
  }
  if (!error.isEmpty()) {
    applySubscriptionFailure(*subscription, manual, error);
    return;
  }

  applyProviderMeta(*subscription, meta);
  subscription->lastError.reset();
  subscription->updatedAt = QDateTime::currentMSecsSinceEpoch();
  const QString name = subscription->name;
  const bool secure =
      QUrl(subscription->url).scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0;

  const qsizetype count = parsed->profiles.size();
  const qsizetype received = count + parsed->unread;
  const QStringList unmeasured = replaceSubscriptionServers(id, std::move(parsed->profiles));
  scheduleSave();
  Q_EMIT subscriptionsChanged();
  Q_EMIT profilesChanged();
  reportSubscriptionRefreshed(name, count, received, manual);

  // Servers of a plain-HTTP subscription are measured only on request.
  if (secure && !unmeasured.isEmpty())
    ping(unmeasured);
}

QStringList AppController::replaceSubscriptionServers(const QString& id, QList<Profile> servers) {
  const qsizetype count = servers.size();
  const bool running = m_status == ConnStatus::Connecting || m_status == ConnStatus::Connected;
  GroupReplacement merged = replaceGroup(m_profiles, id, std::move(servers), m_selectedId,
                                         running ? m_active.profileId : QString());
  m_profiles = std::move(merged.profiles);
  m_profileIndexValid = false;
  m_selectedId = merged.selectedId;
  if (running) {
    if (!merged.activeMovedFrom.isEmpty() && m_latency.contains(merged.activeMovedFrom))
      m_latency.insert(merged.activeProfileId, m_latency.value(merged.activeMovedFrom));
    m_active.profileId = merged.activeProfileId;
  }
  // The new servers, the last of the list, without a latency yet; read before
  // anyone told of the change can edit the list.
  QStringList unmeasured;
  unmeasured.reserve(count);
  for (qsizetype i = m_profiles.size() - count; i < m_profiles.size(); ++i) {
    const QString& profileId = m_profiles.at(i).id;
    if (m_latency.value(profileId, latency::none) == latency::none)
      unmeasured.append(profileId);
  }
  if (merged.reconnect) {
    const Profile* selected = profileById(m_selectedId);
    if (!merged.replacedActiveName.isEmpty() && selected) {
      const QString text = QStringLiteral("Сервера «%1» больше нет в подписке — подключаемся к «%2»")
                               .arg(merged.replacedActiveName, selected->name);
      addLog(QStringLiteral("app"), text);
      Q_EMIT notice(text, false);
    } else {
      addLog(QStringLiteral("app"),
             QStringLiteral("Параметры сервера изменились в подписке — переподключаемся"));
    }
    m_restartTimer->start();
  }
  return unmeasured;
}

void AppController::reportSubscriptionRefreshed(const QString& name, qsizetype count, qsizetype received,
                                                bool manual) {
  addLog(QStringLiteral("app"),
         QStringLiteral("Подписка «%1» обновлена: серверов — %2").arg(name).arg(count));
  if (received > count) {
    addLog(QStringLiteral("app"), QStringLiteral("Подписка «%1»: в ответе серверов — %2, оставлены первые %3")
                                      .arg(name)
                                      .arg(received)
                                      .arg(count));
    if (manual)
      Q_EMIT notice(QStringLiteral("Подписка обновлена: добавлены только первые %1 серверов из %2")
                        .arg(groupedCount(Subscription::maxServers))
                        .arg(received),
                    false);
  } else if (manual) {
    Q_EMIT notice(QStringLiteral("Подписка обновлена: серверов — %1").arg(count), false);
  }
}

void AppController::applySubscriptionFailure(Subscription& subscription, bool manual, const QString& error) {
  subscription.lastError = error;
  addLog(QStringLiteral("app"), QStringLiteral("Подписка «%1»: %2").arg(subscription.name, error));
  scheduleSave();
  Q_EMIT subscriptionsChanged();
  if (manual)
    Q_EMIT notice(error, true);
}

}  // namespace davad
