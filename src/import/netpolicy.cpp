#include "import/netpolicy.h"

#include "import/netpolicy_p.h"
#include "model/dart_text.h"
#include "model/privateranges.h"

#include <QHostAddress>

#include <algorithm>
#include <optional>

using namespace Qt::StringLiterals;

namespace davad::netpolicy {

namespace {

std::optional<QStringList> g_trustedDomainsOverride;

const QStringList& trustedDomains() {
  return g_trustedDomainsOverride ? *g_trustedDomainsOverride : kTrustedDomains;
}

bool isAsciiDigit(QChar c) {
  return c >= u'0' && c <= u'9';
}

bool isHostNameChar(QChar c) {
  return (c >= u'a' && c <= u'z') || isAsciiDigit(c) || c == u'.' || c == u'-';
}

bool hasStrictPort(QStringView port) {
  if (port.isEmpty() || port.size() > 5 || !std::all_of(port.begin(), port.end(), isAsciiDigit))
    return false;
  const int value = port.toInt();
  return value >= 1 && value <= 65535;
}

bool equalsOrIsBelow(const QString& host, const QString& domain) {
  return host == domain || (host.endsWith(domain) && host.size() > domain.size() &&
                            host.at(host.size() - domain.size() - 1) == u'.');
}

bool isPublicIpv4(quint32 address) {
  const QHostAddress v4(address);
  if ((address >> 24) == 0 || (address >> 22) == ((100u << 2) | 1) || address == 0xFFFFFFFFu)
    return false;
  return !(v4.isLoopback() || isPrivateIpv4(address) || v4.isLinkLocal() || v4.isSiteLocal() ||
           v4.isMulticast());
}

bool isPublicIpv6(const QHostAddress& address) {
  static const QHostAddress nat64(u"64:ff9b::"_s);
  const Q_IPV6ADDR bytes = address.toIPv6Address();
  if (address.isInSubnet(nat64, 96) || !address.isGlobal())
    return false;
  return !(address.isLoopback() || isPrivateIpv6(bytes.c) || address.isLinkLocal() || address.isSiteLocal() ||
           address.isUniqueLocalUnicast() || address.isMulticast());
}

}  // namespace

bool isPublicAddress(const QHostAddress& address) {
  if (address.isNull() || address == QHostAddress(QHostAddress::Any) ||
      address == QHostAddress(QHostAddress::AnyIPv6))
    return false;
  // An IPv4-mapped IPv6 address reaches the IPv4 host, so it is judged as that host.
  bool isIpv4 = false;
  const quint32 ipv4 = address.toIPv4Address(&isIpv4);
  return isIpv4 ? isPublicIpv4(ipv4) : isPublicIpv6(address);
}

QString strictHttpsHost(const QString& url) {
  const bool plainAscii = std::all_of(url.begin(), url.end(), [](QChar c) {
    return c.unicode() >= 0x21 && c.unicode() <= 0x7E && c != u'\\';
  });
  const QLatin1String scheme("https://");
  if (!plainAscii || !url.startsWith(scheme, Qt::CaseInsensitive))
    return {};

  const QStringView rest = QStringView(url).mid(scheme.size());
  qsizetype end = 0;
  while (end < rest.size() && rest[end] != u'/' && rest[end] != u'?' && rest[end] != u'#')
    ++end;
  const QStringView authority = rest.left(end);
  if (authority.isEmpty() || authority.contains(u'@') || authority.count(u':') > 1)
    return {};

  const qsizetype colon = authority.indexOf(u':');
  const QString host = dart::toLower(authority.left(colon < 0 ? authority.size() : colon).toString());
  if (colon >= 0 && !hasStrictPort(authority.mid(colon + 1)))
    return {};
  if (host.isEmpty() || host.startsWith(u'.') || host.endsWith(u'.') || host.contains(u".."_s) ||
      !std::all_of(host.begin(), host.end(), isHostNameChar))
    return {};

  const QUrl parsed(url, QUrl::TolerantMode);
  if (!parsed.isValid() || parsed.scheme().compare(u"https"_s, Qt::CaseInsensitive) != 0 ||
      !parsed.userInfo().isEmpty() || dart::toLower(parsed.host(QUrl::FullyDecoded)) != host)
    return {};
  return host;
}

bool isTrustedHost(const QString& host) {
  const QString lower = dart::toLower(host);
  const QStringList& domains = trustedDomains();
  return std::any_of(domains.begin(), domains.end(),
                     [&](const QString& domain) { return equalsOrIsBelow(lower, domain); });
}

bool isTrustedSubscriptionUrl(const QString& url) {
  const QString host = strictHttpsHost(url);
  return !host.isEmpty() && isTrustedHost(host);
}

bool isLocalName(const QString& host) {
  static const QStringList localNames{u"localhost"_s, u"local"_s,    u"lan"_s,  u"home"_s,
                                      u"internal"_s,  u"intranet"_s, u"corp"_s, u"home.arpa"_s};
  if (!host.contains(u'.'))
    return true;
  return std::any_of(localNames.begin(), localNames.end(),
                     [&](const QString& name) { return equalsOrIsBelow(host, name); });
}

bool isDeviceHeader(const QString& name) {
  const QString lower = dart::toLower(name);
  return lower == u"x-hwid"_s || lower == u"x-ver-os"_s || lower.startsWith(u"x-device-"_s);
}

bool mayReceiveHwid(const QUrl& url) {
  if (!url.isValid() || url.scheme().compare(u"https"_s, Qt::CaseInsensitive) != 0)
    return false;
  // The toolkit keeps trailing dots in the host; "lan." is still "lan".
  QString host = dart::toLower(url.host(QUrl::FullyDecoded));
  while (host.endsWith(u'.'))
    host.chop(1);
  if (host.isEmpty())
    return false;

  QHostAddress address;
  if (address.setAddress(host))
    return isPublicAddress(address);
  return !isLocalName(host);
}

namespace testhooks {

void setTrustedDomains(const QStringList& domains) {
  g_trustedDomainsOverride = domains;
}

void resetTrustedDomains() {
  g_trustedDomainsOverride.reset();
}

}  // namespace testhooks

}  // namespace davad::netpolicy
