#include "app/privatehost.h"

#include "import/netpolicy.h"
#include "model/dart_text.h"
#include "model/privateranges.h"

#include <QHostAddress>

#include <optional>

namespace davad {

namespace {

// At least as strict as the device-header policy, and stricter where an
// address is reserved or only wraps a private IPv4 host.
bool isPrivateAddress(const QHostAddress& address) {
  if (!netpolicy::isPublicAddress(address))
    return true;
  bool isIpv4 = false;
  const quint32 ipv4 = address.toIPv4Address(&isIpv4);
  if (isIpv4)
    return isReservedIpv4(ipv4);
  const Q_IPV6ADDR bytes = address.toIPv6Address();
  if (isReservedIpv6(bytes.c))
    return true;
  const std::optional<quint32> inner = embeddedIpv4(bytes.c);
  return inner && isPrivateAddress(QHostAddress(*inner));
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
  return netpolicy::isLocalName(lower) || isLoopbackName(lower);
}

}  // namespace davad
