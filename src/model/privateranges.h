#pragma once

// Address ranges set aside for private networks (RFC 1918 and unique local
// IPv6), which the toolkit's address class cannot name in this Qt version.

#include <QtGlobal>

namespace davad {

// An IPv4 address in host order, as QHostAddress::toIPv4Address gives it.
constexpr bool isPrivateIpv4(quint32 address) {
  return (address >> 24) == 10 || (address >> 20) == ((172u << 4) | 1) ||
         (address >> 16) == ((192u << 8) | 168);
}

// The sixteen bytes of an IPv6 address in network order (Q_IPV6ADDR::c).
constexpr bool isPrivateIpv6(const quint8 (&address)[16]) {
  return (address[0] & 0xFE) == 0xFC;
}

}  // namespace davad
