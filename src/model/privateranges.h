#pragma once

// Address ranges set aside for private networks (RFC 1918 and unique local
// IPv6) and for special purposes, which the toolkit's address class cannot
// name in this Qt version.

#include <QStringView>
#include <QtGlobal>

#include <iterator>
#include <optional>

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

// 192.0.0.0/24 (protocol assignments), 198.18.0.0/15 (benchmarking) and
// 240.0.0.0/4 (reserved, with the broadcast address): no public server sends
// a client there.
constexpr bool isReservedIpv4(quint32 address) {
  return (address >> 8) == (192u << 16) || (address >> 17) == ((198u << 7) | (18u >> 1)) ||
         (address >> 28) == 0xFu;
}

// 64:ff9b:1::/48, NAT64 of the local network whatever the IPv4 host inside,
// and 100::/64, discard-only.
constexpr bool isReservedIpv6(const quint8 (&address)[16]) {
  constexpr quint8 localNat64[6] = {0x00, 0x64, 0xff, 0x9b, 0x00, 0x01};
  constexpr quint8 discard[8] = {0x01, 0x00, 0, 0, 0, 0, 0, 0};
  const auto startsWith = [&address](const auto& prefix) {
    for (std::size_t i = 0; i < std::size(prefix); ++i) {
      if (address[i] != prefix[i])
        return false;
    }
    return true;
  };
  return startsWith(localNat64) || startsWith(discard);
}

// The IPv4 host an IPv6 address leads to, past the IPv4-mapped form the
// toolkit converts itself: IPv4-compatible (::a.b.c.d), IPv4-translated
// (::ffff:0:a.b.c.d) and 6to4 (2002:aabb:ccdd::/48).
constexpr std::optional<quint32> embeddedIpv4(const quint8 (&address)[16]) {
  const auto ipv4At = [&address](int at) {
    return (quint32(address[at]) << 24) | (quint32(address[at + 1]) << 16) | (quint32(address[at + 2]) << 8) |
           quint32(address[at + 3]);
  };
  if (address[0] == 0x20 && address[1] == 0x02)
    return ipv4At(2);
  for (int i = 0; i < 8; ++i) {
    if (address[i] != 0)
      return std::nullopt;
  }
  const quint32 middle = ipv4At(8);
  if (middle == 0 || middle == 0xFFFF0000u)
    return ipv4At(12);
  return std::nullopt;
}

// A lower-case name, without trailing dots, that the hosts file gives to this
// machine: "localhost" or "localhost6" and what ends in them, and the names at
// or below "localdomain" or "localdomain6" ("localhost6.localdomain6").
inline bool isLoopbackName(QStringView lower) {
  for (const QStringView domain : {QStringView(u"localdomain"), QStringView(u"localdomain6")}) {
    if (lower == domain || (lower.endsWith(domain) && lower.size() > domain.size() &&
                            lower[lower.size() - domain.size() - 1] == u'.'))
      return true;
  }
  return lower.endsWith(u"localhost") || lower.endsWith(u"localhost6");
}

}  // namespace davad
