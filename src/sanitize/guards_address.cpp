#include "sanitize/guards_p.h"

#include "model/dart_text.h"
#include "model/privateranges.h"

#include <QHostAddress>
#include <QSet>
#include <QUrl>

#include <algorithm>
#include <iterator>
#include <optional>

using namespace Qt::StringLiterals;

namespace davad::detail {

namespace {

bool isPublicIpv4(quint32 address) {
  const quint32 firstOctet = address >> 24;
  if (firstOctet == 0 || firstOctet == 127 || address == 0xFFFFFFFFu)
    return false;
  if ((address & 0xFFC00000u) == 0x64400000u)  // 100.64.0.0/10, shared address space
    return false;
  if ((address & 0xFFFF0000u) == 0xA9FE0000u)  // 169.254.0.0/16
    return false;
  if ((address & 0xF0000000u) == 0xE0000000u)  // 224.0.0.0/4
    return false;
  return !isPrivateIpv4(address) && !isReservedIpv4(address);
}

bool isPublicIpv6(const QHostAddress& address) {
  const Q_IPV6ADDR bytes = address.toIPv6Address();
  static constexpr quint8 nat64[12] = {0x00, 0x64, 0xff, 0x9b, 0, 0, 0, 0, 0, 0, 0, 0};
  if (std::equal(std::begin(nat64), std::end(nat64), bytes.c) || isReservedIpv6(bytes.c))
    return false;
  // A wrapped IPv4 host is reached as that host.
  if (const std::optional<quint32> inner = embeddedIpv4(bytes.c); inner && !isPublicIpv4(*inner))
    return false;
  // The private-use range of IPv6 is the unique-local one.
  return address.isGlobal() && !address.isLoopback() && !isPrivateIpv6(bytes.c) && !address.isLinkLocal() &&
         !address.isSiteLocal() && !address.isMulticast();
}

bool isLocalName(const QString& name) {
  static const QSet<QString> localNames{u"localhost"_s, u"local"_s,    u"lan"_s,  u"home"_s,
                                        u"internal"_s,  u"intranet"_s, u"corp"_s, u"home.arpa"_s};
  if (localNames.contains(name))
    return true;
  for (const QString& local : localNames) {
    if (name.size() > local.size() && name.endsWith(local) && name.at(name.size() - local.size() - 1) == u'.')
      return true;
  }
  return false;
}

}  // namespace

bool isAllowedListenAddress(const QString& address) {
  return address == u"127.0.0.1"_s || address == u"0.0.0.0"_s;
}

bool isLoopbackListen(const QString& hostPort) {
  static const QString prefix = u"127.0.0.1:"_s;
  if (!hostPort.startsWith(prefix))
    return false;
  const QString port = hostPort.mid(prefix.size());
  if (port.isEmpty() || port.size() > 5)
    return false;
  bool ok = false;
  const int number = port.toInt(&ok, 10);
  return ok && number >= 1024 && number <= 65535;
}

bool isPublicProbeHost(const QString& host) {
  QString name = dart::toLower(host);
  while (name.endsWith(u'.'))
    name.chop(1);
  if (name.isEmpty())
    return false;
  QHostAddress address;
  if (address.setAddress(name)) {
    if (address.isNull() || address == QHostAddress(QHostAddress::AnyIPv6))
      return false;
    bool isIpv4 = false;
    const quint32 ipv4 = address.toIPv4Address(&isIpv4);
    return isIpv4 ? isPublicIpv4(ipv4) : isPublicIpv6(address);
  }
  return name.contains(u'.') && !isLocalName(name) && !isLoopbackName(name);
}

bool isPublicProbeUrl(const QString& url) {
  const QUrl parsed(dart::trim(url), QUrl::TolerantMode);
  if (!parsed.isValid())
    return false;
  const QString scheme = parsed.scheme().toLower();
  return (scheme == u"http"_s || scheme == u"https"_s) && isPublicProbeHost(parsed.host(QUrl::FullyDecoded));
}

QString probeHostOf(const QString& url) {
  const QUrl parsed(dart::trim(url), QUrl::TolerantMode);
  QString host = dart::toLower(parsed.host(QUrl::FullyDecoded));
  while (host.endsWith(u'.'))
    host.chop(1);
  return host;
}

bool isSameOrSubdomain(const QString& host, const QString& domain) {
  if (domain.isEmpty())
    return false;
  if (domain.startsWith(u'.'))
    return host.endsWith(domain);
  return host == domain || (host.size() > domain.size() && host.endsWith(domain) &&
                            host.at(host.size() - domain.size() - 1) == u'.');
}

}  // namespace davad::detail
