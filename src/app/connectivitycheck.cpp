#include "app/connectivitycheck.h"

#include "app/testhooks_p.h"

namespace davad {

namespace {

Q_GLOBAL_STATIC(QUrl, g_checkUrl)

}  // namespace

QUrl connectivityCheckUrl() {
  return g_checkUrl->isEmpty() ? QUrl(QStringLiteral("https://www.gstatic.com/generate_204")) : *g_checkUrl;
}

void testhooks::setConnectivityCheckUrl(const QUrl& url) {
  *g_checkUrl = url;
}

}  // namespace davad
