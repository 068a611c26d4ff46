#include "sanitize/guards_p.h"
#include "sanitize/xray_p.h"

#include "model/dart_text.h"
#include "model/dart_number.h"
#include "model/dart_json.h"

#include <QJsonArray>
#include <QRegularExpression>
#include <QSet>
#include <QUrl>

#include <algorithm>
#include <optional>

using namespace Qt::StringLiterals;

namespace davad::detail {

namespace {

// What the observatories probe when their section names no URL.
const QString kObservatoryDefaultUrl = u"https://www.google.com/generate_204"_s;
const QString kBurstDefaultUrl = u"https://connectivitycheck.gstatic.com/generate_204"_s;

QString serverAddress(const QJsonValue& server) {
  return server.isObject() ? valueCI(server.toObject(), u"address"_s).toString() : server.toString();
}

// The host of a DNS server whose queries are encrypted or leave this machine
// directly ("+local"); nothing for a plain server.
std::optional<QString> guardedDnsHost(const QString& address) {
  static const QSet<QString> schemes{u"https"_s, u"https+local"_s, u"h2c"_s,
                                     u"quic"_s,  u"quic+local"_s,  u"tcp+local"_s};
  const QUrl url(dart::trim(address), QUrl::TolerantMode);
  if (!url.isValid() || !schemes.contains(url.scheme().toLower()))
    return std::nullopt;
  return url.host(QUrl::FullyDecoded);
}

// The hosts the core contacts on the configuration's own behalf: the probe
// targets of the observatories and the encrypted DNS servers.
QSet<QString> ownHosts(const QJsonObject& config) {
  QSet<QString> hosts;
  const QJsonValue observatory = valueCI(config, u"observatory"_s);
  if (observatory.isObject()) {
    const QString url = valueCI(observatory.toObject(), u"probeurl"_s).toString();
    hosts.insert(probeHostOf(url.isEmpty() ? kObservatoryDefaultUrl : url));
  }
  const QJsonValue burst = valueCI(config, u"burstobservatory"_s);
  if (burst.isObject()) {
    const QJsonObject ping = valueCI(burst.toObject(), u"pingconfig"_s).toObject();
    const QString destination = valueCI(ping, u"destination"_s).toString();
    hosts.insert(probeHostOf(destination.isEmpty() ? kBurstDefaultUrl : destination));
    const QString connectivity = valueCI(ping, u"connectivity"_s).toString();
    if (!connectivity.isEmpty())
      hosts.insert(probeHostOf(connectivity));
  }
  const QJsonArray servers = valueCI(valueCI(config, u"dns"_s).toObject(), u"servers"_s).toArray();
  for (const QJsonValue& server : servers) {
    if (const auto host = guardedDnsHost(serverAddress(server)))
      hosts.insert(dart::toLower(*host));
  }
  hosts.remove(QString());
  return hosts;
}

// Whether a "hosts" key of the DNS section covers one of `hosts`. Keys that
// name data files ("geosite:", "ext:") cannot be read here and are left to them.
bool hostsKeyCovers(const QString& key, const QSet<QString>& hosts) {
  const QString lower = dart::toLower(key);
  const auto any = [&hosts](const auto& matches) { return std::any_of(hosts.begin(), hosts.end(), matches); };
  if (lower.startsWith(u"full:"_s))
    return any([name = lower.mid(5)](const QString& host) { return host == name; });
  if (lower.startsWith(u"domain:"_s))
    return any([name = lower.mid(7)](const QString& host) { return isSameOrSubdomain(host, name); });
  if (lower.startsWith(u"keyword:"_s))
    return any([word = lower.mid(8)](const QString& host) { return host.contains(word); });
  if (lower.startsWith(u"regexp:"_s)) {
    const QRegularExpression pattern(key.mid(7));
    return any(
        [&pattern](const QString& host) { return !pattern.isValid() || pattern.match(host).hasMatch(); });
  }
  return !lower.contains(u':') &&
         any([&lower](const QString& host) { return isSameOrSubdomain(host, lower); });
}

bool checkDnsServers(const QJsonObject& config, QString* error) {
  const QJsonArray servers = valueCI(valueCI(config, u"dns"_s).toObject(), u"servers"_s).toArray();
  for (const QJsonValue& server : servers) {
    const auto host = guardedDnsHost(serverAddress(server));
    if (host && !isPublicProbeHost(*host))
      return refuse(error, u"Недопустимый адрес DNS-сервера Xray"_s);
  }
  return true;
}

// The configuration's own name mapping must not send its probes or its
// encrypted DNS queries into the local network.
bool checkHostsMapping(const QJsonObject& config, QString* error) {
  const QJsonObject mapping = valueCI(valueCI(config, u"dns"_s).toObject(), u"hosts"_s).toObject();
  if (mapping.isEmpty())
    return true;
  const QSet<QString> hosts = ownHosts(config);
  for (auto it = mapping.begin(); it != mapping.end(); ++it) {
    const QList<QString> targets = textsOf(it.value());
    if (std::all_of(targets.begin(), targets.end(), isPublicProbeHost))
      continue;
    if (hostsKeyCovers(it.key(), hosts))
      return refuse(error, u"Недопустимая запись hosts в DNS Xray: %1"_s.arg(quoted(it.key())));
  }
  return true;
}

// Whether an observatory section selects a "freedom" outbound, which would
// send its probes from this machine.
bool selectsFreedom(const QJsonValue& section, const QJsonArray& outbounds) {
  const QList<QString> selectors = textsOf(valueCI(section.toObject(), u"subjectselector"_s));
  for (const QJsonValue& element : outbounds) {
    const QJsonObject outbound = element.toObject();
    const QString tag = valueCI(outbound, u"tag"_s).toString();
    if (dart::toLower(valueCI(outbound, u"protocol"_s).toString()) == u"freedom"_s &&
        std::any_of(selectors.begin(), selectors.end(),
                    [&](const QString& selector) { return tag.startsWith(selector); }))
      return true;
  }
  return false;
}

}  // namespace

bool checkXrayProbeRoutes(const QJsonObject& config, QString* error) {
  if (!checkDnsServers(config, error) || !checkHostsMapping(config, error))
    return false;
  const QJsonArray outbounds = valueCI(config, u"outbounds"_s).toArray();
  if (selectsFreedom(valueCI(config, u"observatory"_s), outbounds))
    return refuse(error, u"Проверка observatory через исходящее freedom запрещена"_s);
  if (selectsFreedom(valueCI(config, u"burstobservatory"_s), outbounds))
    return refuse(error, u"Проверка burstObservatory через исходящее freedom запрещена"_s);
  return true;
}

}  // namespace davad::detail
