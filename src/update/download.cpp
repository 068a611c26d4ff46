#include "update/download_p.h"

#include "import/netpolicy.h"
#include "model/textcut.h"

#include <QHostAddress>
#include <QNetworkReply>

using namespace Qt::StringLiterals;

namespace davad::update {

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

bool vetRedirect(QNetworkReply* reply, const QUrl& target, int hop) {
  if (hop > kMaxRedirects) {
    reply->setProperty(kTooManyRedirects, true);
    return false;
  }
  // The installer's link rule is this same trusted-site rule.
  if (!netpolicy::isTrustedSubscriptionUrl(target.toString(QUrl::FullyEncoded))) {
    reply->setProperty(kBadRedirect, cutText(target.toString(QUrl::RemoveUserInfo), kNetworkTextMaxChars));
    return false;
  }
  return true;
}

}  // namespace davad::update
