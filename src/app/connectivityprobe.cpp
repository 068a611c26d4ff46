#include "app/connectivityprobe.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

#include "app/connectivitycheck.h"

namespace davad {

void probeConnectivity(QObject* context, const QNetworkProxy& proxy, int timeoutMs,
                       std::function<void(bool)> done) {
  // A manager of its own: the proxy belongs to the manager, not the request.
  auto* network = new QNetworkAccessManager(context);
  network->setObjectName(QStringLiteral("connectivityProbe"));
  network->setProxy(proxy);
  QNetworkRequest request(connectivityCheckUrl());
  request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
  request.setTransferTimeout(timeoutMs);
  QNetworkReply* reply = network->head(request);
  QObject::connect(reply, &QNetworkReply::finished, context, [network, reply, done = std::move(done)] {
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const bool ok = reply->error() == QNetworkReply::NoError && status >= 200 && status <= 399;
    reply->deleteLater();
    network->deleteLater();
    done(ok);
  });
}

}  // namespace davad
