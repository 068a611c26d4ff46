#include "gen/xray_sections.h"

#include "model/dart_text.h"
#include "model/jsonwrite.h"
#include "model/util_addresses.h"
#include "model/util_keys.h"

#include <QJsonArray>

using namespace Qt::StringLiterals;

namespace davad::gen {

QJsonObject sniffing() {
  return {
      {u"enabled"_s, true},
      {u"destOverride"_s, QJsonArray{u"http"_s, u"tls"_s, u"quic"_s}},
      {u"routeOnly"_s, true},
  };
}

QJsonObject inbound(const AppSettings& settings) {
  QJsonObject inboundSettings{{u"udp"_s, true}};
  if (!settings.proxyUser.isEmpty() && !settings.proxyPass.isEmpty()) {
    inboundSettings.insert(u"auth"_s, u"password"_s);
    inboundSettings.insert(u"accounts"_s, QJsonArray{QJsonObject{
                                              {u"user"_s, settings.proxyUser},
                                              {u"pass"_s, settings.proxyPass},
                                          }});
  }
  return {
      {u"tag"_s, u"mixed-in"_s},        {u"listen"_s, settings.allowLan ? u"0.0.0.0"_s : u"127.0.0.1"_s},
      {u"port"_s, settings.mixedPort},  {u"protocol"_s, u"mixed"_s},
      {u"settings"_s, inboundSettings}, {u"sniffing"_s, sniffing()},
  };
}

QString xrayDns(const QString& server, const QString& fallback) {
  const QString text = dart::trim(server);
  if (text.isEmpty() || text == u"local"_s || text == u"localhost"_s)
    return u"localhost"_s;
  if (text.startsWith(u"https://"_s) || text.startsWith(u"tcp://"_s) || text.startsWith(u"quic+local://"_s))
    return text;
  if (isIp(text))
    return text;
  return fallback;
}

QJsonObject dnsConfig(const AppSettings& settings, const QStringList& domains) {
  // The resolver behind the default remote address, https://1.1.1.1/dns-query.
  static const QString remoteFallback = u"1.1.1.1"_s;
  QJsonArray servers{xrayDns(settings.dnsRemote, remoteFallback)};
  if (!domains.isEmpty()) {
    servers.append(QJsonObject{
        {u"address"_s, xrayDns(settings.dnsDirect, u"localhost"_s)},
        {u"domains"_s, jsonwrite::stringArray(domains)},
        {u"skipFallback"_s, true},
    });
  }
  return {
      {u"servers"_s, servers},
      {u"queryStrategy"_s, settings.ipv6 ? u"UseIP"_s : u"UseIPv4"_s},
  };
}

void applyStats(QJsonObject& config, const GenEnv& env) {
  if (!env.metricsPort)
    return;
  config.insert(u"stats"_s, QJsonObject());

  QJsonObject policy = config.value(u"policy"_s).toObject();
  canonicalizeKeys(policy, {u"system"_s});
  QJsonObject system = policy.value(u"system"_s).toObject();
  canonicalizeKeys(system, {u"statsInboundUplink"_s, u"statsInboundDownlink"_s, u"statsOutboundUplink"_s,
                            u"statsOutboundDownlink"_s});
  system.insert(u"statsInboundUplink"_s, true);
  system.insert(u"statsInboundDownlink"_s, true);
  policy.insert(u"system"_s, system);
  config.insert(u"policy"_s, policy);

  config.insert(u"metrics"_s, QJsonObject{
                                  {u"tag"_s, u"metrics-out"_s},
                                  {u"listen"_s, u"127.0.0.1:%1"_s.arg(*env.metricsPort)},
                              });
}

}  // namespace davad::gen
