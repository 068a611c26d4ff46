#include "app/privatehost.h"

#include "import/netpolicy.h"
#include "model/dart_text.h"
#include "model/privateranges.h"

#include <QHostAddress>

namespace davad {

namespace {

bool isPrivateIpv4Host(quint32 address) {
  const QHostAddress v4(address);
  // 0.0.0.0/8, the carrier-grade NAT range 100.64.0.0/10 and the broadcast address.
  if ((address >> 24) == 0 || (address >> 22) == ((100u << 2) | 1) || address == 0xFFFFFFFFu)
    return true;
  return v4.isLoopback() || isPrivateIpv4(address) || v4.isLinkLocal() || v4.isSiteLocal() ||
         v4.isMulticast();
}

bool isPrivateAddress(const QHostAddress& address) {
  bool isIpv4 = false;
  const quint32 ipv4 = address.toIPv4Address(&isIpv4);
  if (isIpv4 && isPrivateIpv4Host(ipv4))
    return true;
  const bool privateUse = isIpv4 ? isPrivateIpv4(ipv4) : isPrivateIpv6(address.toIPv6Address().c);
  return address.isLoopback() || privateUse || address.isLinkLocal() || address.isSiteLocal() ||
         address.isUniqueLocalUnicast() || address.isMulticast();
}

}  // namespace

bool isPrivateOrLoopbackHost(const QString& host) {
  QString lower = dart::toLower(host);
  while (lower.endsWith(u'.'))
    lower.chop(1);
  if (lower.isEmpty())
    return true;
  QHostAddress address;
  if (address.setAddress(lower))
    return isPrivateAddress(address);
  return netpolicy::isLocalName(lower);
}

}  // namespace davad
