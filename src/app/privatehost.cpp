#include "app/privatehost.h"

#include "import/netpolicy.h"
#include "model/dart_text.h"

#include <QHostAddress>

#include <optional>

using namespace Qt::StringLiterals;

namespace davad {

namespace {

// 198.18.0.0/15 (benchmarking) and 240.0.0.0/4 (reserved, with the broadcast
// address): no public server sends a client there.
bool isReservedIpv4(quint32 address) {
  return (address >> 17) == ((198u << 7) | (18u >> 1)) || (address >> 28) == 0xFu;
}

// The IPv4 host an IPv4-compatible (::a.b.c.d) or 6to4 (2002:aabb:ccdd::/48)
// address leads to.
std::optional<quint32> embeddedIpv4(const QHostAddress& address) {
  if (address.protocol() != QAbstractSocket::IPv6Protocol)
    return std::nullopt;
  const Q_IPV6ADDR bytes = address.toIPv6Address();
  const auto ipv4At = [&bytes](int at) {
    return (quint32(bytes[at]) << 24) | (quint32(bytes[at + 1]) << 16) | (quint32(bytes[at + 2]) << 8) |
           quint32(bytes[at + 3]);
  };
  if (bytes[0] == 0x20 && bytes[1] == 0x02)
    return ipv4At(2);
  for (int i = 0; i < 12; ++i) {
    if (bytes[i] != 0)
      return std::nullopt;
  }
  return ipv4At(12);
}

// At least as strict as the device-header policy, and stricter where an
// address only wraps a private IPv4 host.
bool isPrivateAddress(const QHostAddress& address) {
  if (!netpolicy::isPublicAddress(address))
    return true;
  bool isIpv4 = false;
  const quint32 ipv4 = address.toIPv4Address(&isIpv4);
  if (isIpv4)
    return isReservedIpv4(ipv4);
  const std::optional<quint32> inner = embeddedIpv4(address);
  return inner && isPrivateAddress(QHostAddress(*inner));
}

// Names that stand for this machine: "localhost" and what ends in it, and the
// hosts-file domain "localdomain" ("localhost.localdomain").
bool isLoopbackName(const QString& lower) {
  return lower.endsWith(u"localhost"_s) || lower == u"localdomain"_s || lower.endsWith(u".localdomain"_s);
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
