#include <QHostAddress>

#include "app/appcontroller.h"
#include "app/connectionsettings.h"

namespace davad {

AppSettings AppController::connectionSettings() const {
  return davad::connectionSettings(m_settings, m_localAuthAuto);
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

}  // namespace davad
