#include "runtime/probe.h"

#include <QHostAddress>

#include "model/util_keys.h"

namespace davad::probe {

using namespace Qt::StringLiterals;

namespace {

// A host name from a server address: brackets mean an IPv6 literal, a single
// colon separates a port.
void addHost(QStringList& hosts, const QJsonValue& candidate) {
  QString host = candidate.toString().trimmed();
  if (host.startsWith(u'['))
    return;
  if (host.count(u':') == 1)
    host.truncate(host.indexOf(u':'));
  if (host.isEmpty() || QHostAddress().setAddress(host) || hosts.contains(host))
    return;
  hosts.append(host);
}

void addHostsOf(QStringList& hosts, const QJsonValue& list, const QString& key) {
  for (const QJsonValue& item : list.toArray())
    addHost(hosts, item.toObject().value(key));
}

bool isLocalProtocol(const QJsonObject& outbound) {
  const QString key = keyCI(outbound, u"protocol"_s);
  if (key.isEmpty())
    return false;
  const QString protocol = outbound.value(key).toString().toLower();
  return protocol == u"blackhole" || protocol == u"dns" || protocol == u"loopback";
}

// Sets `key` exactly so spelled, after dropping a differently cased spelling.
void setExact(QJsonObject& object, const QString& key, const QJsonValue& value) {
  const QString found = keyCI(object, key.toLower());
  if (!found.isEmpty() && found != key)
    object.remove(found);
  object.insert(key, value);
}

QJsonObject bound(QJsonObject outbound, const QString& interfaceName) {
  const QString streamKey = keyCI(outbound, u"streamsettings"_s);
  QJsonObject stream = streamKey.isEmpty() ? QJsonObject() : outbound.value(streamKey).toObject();
  const QString sockoptKey = keyCI(stream, u"sockopt"_s);
  QJsonObject sockopt = sockoptKey.isEmpty() ? QJsonObject() : stream.value(sockoptKey).toObject();
  setExact(sockopt, u"interface"_s, interfaceName);
  setExact(sockopt, u"domainStrategy"_s, u"UseIPv4"_s);
  stream.insert(sockoptKey.isEmpty() ? u"sockopt"_s : sockoptKey, sockopt);
  outbound.insert(streamKey.isEmpty() ? u"streamSettings"_s : streamKey, stream);
  return outbound;
}

// Puts a server for the proxy hosts, resolved by the operating system, in
// front of the existing DNS servers.
void pinServerDomains(QJsonObject& config, const QJsonArray& outbounds) {
  const QString dnsKey = keyCI(config, u"dns"_s);
  if (dnsKey.isEmpty() || !config.value(dnsKey).isObject())
    return;
  QJsonObject dns = config.value(dnsKey).toObject();
  const QString serversKey = keyCI(dns, u"servers"_s);
  if (serversKey.isEmpty() || !dns.value(serversKey).isArray())
    return;
  QJsonArray servers = dns.value(serversKey).toArray();
  const QStringList hosts = serverDomains(outbounds);
  if (servers.isEmpty() || hosts.isEmpty())
    return;
  QJsonArray domains;
  for (const QString& host : hosts)
    domains.append(u"full:"_s + host);
  servers.prepend(QJsonObject{{u"address"_s, u"localhost"_s},
                              {u"domains"_s, domains},
                              {u"queryStrategy"_s, u"UseIPv4"_s},
                              {u"skipFallback"_s, true}});
  dns.insert(serversKey, servers);
  config.insert(dnsKey, dns);
}

}  // namespace

QStringList serverDomains(const QJsonArray& outbounds) {
  QStringList hosts;
  for (const QJsonValue& outbound : outbounds) {
    const QJsonObject settings = outbound.toObject().value(u"settings").toObject();
    addHost(hosts, settings.value(u"address"));
    addHostsOf(hosts, settings.value(u"vnext"), u"address"_s);
    addHostsOf(hosts, settings.value(u"servers"), u"address"_s);
    addHostsOf(hosts, settings.value(u"peers"), u"endpoint"_s);
  }
  return hosts;
}

void bindToInterface(CoreKind kind, QJsonObject& config, const QString& interfaceName) {
  if (kind != CoreKind::Xray || interfaceName.isEmpty())
    return;
  const QString outboundsKey = keyCI(config, u"outbounds"_s);
  if (outboundsKey.isEmpty() || !config.value(outboundsKey).isArray())
    return;
  QJsonArray outbounds = config.value(outboundsKey).toArray();
  for (auto it = outbounds.begin(); it != outbounds.end(); ++it) {
    if (!it->isObject() || isLocalProtocol(it->toObject()))
      continue;
    *it = bound(it->toObject(), interfaceName);
  }
  config.insert(outboundsKey, outbounds);
  pinServerDomains(config, outbounds);
}

}  // namespace davad::probe
