#include "gen/singbox_rules.h"

#include "model/dart_json.h"
#include "model/dart_number.h"
#include "model/dart_text.h"
#include "model/util_addresses.h"

#include <QJsonArray>
#include <QSet>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace davad::gen {

namespace {

bool isAsciiLetterOrDigit(QChar c) {
  const char16_t u = c.unicode();
  return (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9');
}

struct Endpoint {
  QString server;
  std::optional<qint64> port;
};

Endpoint splitHostPort(const QString& hostPart) {
  if (hostPart.startsWith(QLatin1Char('['))) {
    const qsizetype close = hostPart.indexOf(QLatin1Char(']'));
    if (close < 0)
      return {hostPart.mid(1), std::nullopt};
    Endpoint endpoint{hostPart.mid(1, close - 1), std::nullopt};
    // The character after "]" is taken as the ":" whatever it is.
    if (hostPart.size() - close - 1 >= 2)
      endpoint.port = dart::intTryParse(hostPart.mid(close + 2));
    return endpoint;
  }
  if (hostPart.count(QLatin1Char(':')) == 1) {
    const qsizetype colon = hostPart.indexOf(QLatin1Char(':'));
    return {hostPart.left(colon), dart::intTryParse(hostPart.mid(colon + 1))};
  }
  return {hostPart, std::nullopt};
}

}  // namespace

QJsonObject dnsServer(const QString& address, const QString& tag, const std::optional<QString>& detour) {
  static const QSet<QString> types = {u"https"_s, u"h3"_s, u"tls"_s, u"quic"_s, u"tcp"_s, u"udp"_s};
  const QString text = dart::trim(address);
  if (text.isEmpty() || text == u"local"_s || text == u"localhost"_s)
    return {{u"type"_s, u"local"_s}, {u"tag"_s, tag}};

  QString type = u"udp"_s;
  QString rest = text;
  bool dhcp = false;
  const qsizetype schemeEnd = text.indexOf(u"://"_s);
  if (schemeEnd > 0 && std::all_of(text.begin(), text.begin() + schemeEnd, isAsciiLetterOrDigit)) {
    const QString after = text.mid(schemeEnd + 3);
    if (std::none_of(after.begin(), after.end(),
                     [](QChar c) { return dart::isLineTerminator(c.unicode()); })) {
      const QString scheme = dart::toLower(text.left(schemeEnd));
      if (types.contains(scheme))
        type = scheme;
      dhcp = scheme == u"dhcp"_s;
      rest = after;
    }
  }

  // The servers the network's DHCP announces; "dhcp://auto" asks the default interface.
  if (dhcp) {
    QJsonObject server{{u"type"_s, u"dhcp"_s}, {u"tag"_s, tag}};
    if (detour)
      server.insert(u"detour"_s, *detour);
    return server;
  }

  const qsizetype slash = rest.indexOf(QLatin1Char('/'));
  const QString path = slash < 0 ? QString() : rest.mid(slash);
  const Endpoint endpoint = splitHostPort(slash < 0 ? rest : rest.left(slash));

  QJsonObject server{{u"type"_s, type}, {u"tag"_s, tag}, {u"server"_s, endpoint.server}};
  if (endpoint.port)
    server.insert(u"server_port"_s, *endpoint.port);
  if ((type == u"https"_s || type == u"h3"_s) && !path.isEmpty() && path != u"/dns-query"_s)
    server.insert(u"path"_s, path);
  if (detour)
    server.insert(u"detour"_s, *detour);
  return server;
}

void addDomainResolvers(QJsonArray& servers, const QString& directTag) {
  const auto host = [](const QJsonValue& server) { return server[u"server"_s].toString(); };
  const auto named = [&host](const QJsonValue& server) {
    return !host(server).isEmpty() && !isIp(host(server));
  };
  bool directByAddress = false;
  for (const QJsonValue& server : std::as_const(servers))
    if (server[u"tag"_s] == directTag && !host(server).isEmpty() && !named(server))
      directByAddress = true;
  // A name is resolved straight, by a server given by address: the system
  // resolver would send the query back into the tunnel.
  const QString resolver = directByAddress ? directTag : u"dns-resolver"_s;
  bool used = false;
  for (qsizetype i = 0; i < servers.size(); ++i) {
    if (!named(servers.at(i)))
      continue;
    QJsonObject server = servers.at(i).toObject();
    server.insert(u"domain_resolver"_s, resolver);
    servers.replace(i, server);
    used = true;
  }
  if (used && !directByAddress)
    servers.append(dnsServer(u"https://1.1.1.1/dns-query"_s, resolver, std::nullopt));
}

}  // namespace davad::gen
