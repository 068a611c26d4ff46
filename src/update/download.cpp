#include "update/download_p.h"

#include "import/netpolicy.h"
#include "model/textcut.h"

#include <QHostAddress>
#include <QNetworkReply>

using namespace Qt::StringLiterals;

namespace davad::update {

namespace {

bool isRedirectStatus(int status) {
  return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

}  // namespace

void abortMarked(QNetworkReply* reply, const char* mark, const QVariant& value) {
  reply->setProperty(mark, value);
  reply->abort();
}

QNetworkProxy proxyFor(const QUrl& url, const std::function<QNetworkProxy()>& provider) {
  if (QHostAddress(url.host()).isLoopback() || !provider)
    return QNetworkProxy(QNetworkProxy::NoProxy);
  return provider();
}

QString routeText(const QNetworkProxy& proxy) {
  return proxy.type() == QNetworkProxy::NoProxy ? u"напрямую"_s : u"через VPN"_s;
}

QNetworkRequest downloadRequest(const QUrl& url, const QByteArray& userAgent) {
  QNetworkRequest request(url);
  request.setRawHeader("User-Agent", userAgent);
  request.setRawHeader("Accept-Language", "*");
  request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
  request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
  request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
  request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
  return request;
}

Hop vetRedirect(QNetworkReply* reply, int* redirects) {
  const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
  const QUrl location = reply->attribute(QNetworkRequest::RedirectionTargetAttribute).toUrl();
  if (!isRedirectStatus(status) || !location.isValid())
    return {};
  const QUrl target = reply->url().resolved(location);
  if (++*redirects > kMaxRedirects) {
    abortMarked(reply, kTooManyRedirects, true);
    return {Hop::Refused, {}};
  }
  // The installer's link rule is this same trusted-site rule.
  if (!netpolicy::isTrustedSubscriptionUrl(target.toString(QUrl::FullyEncoded))) {
    abortMarked(reply, kBadRedirect, cutText(target.toString(QUrl::RemoveUserInfo), kNetworkTextMaxChars));
    return {Hop::Refused, {}};
  }
  return {Hop::Follow, target};
}

}  // namespace davad::update
