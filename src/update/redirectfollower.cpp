#include "update/redirectfollower.h"

#include <QNetworkReply>
#include <QNetworkRequest>

namespace davad {

namespace {

bool isRedirectStatus(int status) {
  return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

// The raw header: the parsed one drops relative targets.
QUrl redirectTarget(const QNetworkReply* reply) {
  if (!isRedirectStatus(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt()))
    return {};
  const QUrl target = QUrl::fromEncoded(reply->rawHeader("Location"));
  if (target.isEmpty() || !target.isValid())
    return {};
  return reply->url().resolved(target);
}

}  // namespace

RedirectFollower::RedirectFollower(Send send, Vet vet, QObject* parent)
    : QObject(parent), m_send(std::move(send)), m_vet(std::move(vet)) {}

void RedirectFollower::start(const QUrl& url) {
  m_hops = 0;
  sendHop(url);
}

void RedirectFollower::sendHop(const QUrl& url) {
  QNetworkReply* reply = m_send(url);
  connect(reply, &QNetworkReply::metaDataChanged, this, [this, reply] { onHeaders(reply); });
  connect(reply, &QNetworkReply::finished, this, [this, reply] {
    Q_EMIT finished(reply);
    deleteLater();
  });
  Q_EMIT hopSent(reply);
}

void RedirectFollower::onHeaders(QNetworkReply* reply) {
  const QUrl target = redirectTarget(reply);
  if (!target.isValid()) {
    Q_EMIT headersReceived(reply);
    return;
  }
  if (!m_vet(reply, target, ++m_hops)) {
    reply->abort();
    return;
  }
  // The body of a redirect is never read, and its end reaches nobody: the
  // next hop is sent first, so it is the one in flight when this one ends.
  disconnect(reply, nullptr, this, nullptr);
  sendHop(target);
  reply->abort();
  reply->deleteLater();
}

}  // namespace davad
