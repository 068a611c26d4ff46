#include "gen/xray_config.h"
#include "gen/errors.h"
#include "gen/xray_custom.h"
#include "gen/xray_foreign.h"
#include "gen/xray_outbound.h"
#include "gen/xray_parts_p.h"
#include "gen/xray_sections.h"
#include "model/dart_text.h"
#include "model/util_keys.h"

#include <QHash>
#include <QJsonArray>
#include <QSet>

using namespace Qt::StringLiterals;

namespace davad::gen {
namespace {

QJsonObject logSection(const AppSettings& settings) {
  static const QHash<QString, QString> levels = {
      {u"debug"_s, u"debug"_s},
      {u"info"_s, u"info"_s},
      {u"warn"_s, u"warning"_s},
      {u"error"_s, u"error"_s},
  };
  return QJsonObject{{u"loglevel"_s, levels.value(settings.logLevel, u"warning"_s)}};
}

// Outbounds that never leave the machine keep no socket options.
bool staysLocal(const QJsonObject& outbound) {
  static const QSet<QString> localProtocols = {u"blackhole"_s, u"dns"_s, u"loopback"_s};
  for (const QJsonValue& protocol : ciValues(outbound, u"protocol"_s)) {
    if (protocol.isString() && localProtocols.contains(dart::toLower(protocol.toString())))
      return true;
  }
  return false;
}

QJsonObject boundTo(QJsonObject outbound, const QString& interfaceName) {
  canonicalizeKeys(outbound, {u"streamSettings"_s});
  QJsonObject streamSettings = outbound.value(u"streamSettings"_s).toObject();
  canonicalizeKeys(streamSettings, {u"sockopt"_s});
  QJsonObject sockopt = streamSettings.value(u"sockopt"_s).toObject();
  canonicalizeKeys(sockopt, {u"interface"_s});
  sockopt.insert(u"interface"_s, interfaceName);
  streamSettings.insert(u"sockopt"_s, sockopt);
  outbound.insert(u"streamSettings"_s, streamSettings);
  return outbound;
}

void bindOutbounds(QJsonObject& config, const QString& interfaceName) {
  if (!config.value(u"outbounds"_s).isArray())
    return;
  QJsonArray outbounds;
  for (const QJsonValue& element : config.value(u"outbounds"_s).toArray()) {
    if (!element.isObject() || staysLocal(element.toObject()))
      outbounds.append(element);
    else
      outbounds.append(boundTo(element.toObject(), interfaceName));
  }
  config.insert(u"outbounds"_s, outbounds);
}

// A foreign configuration chooses how often its observatories probe; a short
// interval would turn every probe into a flood.
void boundProbeIntervals(QJsonObject& config) {
  if (config.value(u"observatory"_s).isObject()) {
    QJsonObject observatory = config.value(u"observatory"_s).toObject();
    canonicalizeKeys(observatory, {u"probeInterval"_s});
    observatory.insert(u"probeInterval"_s, boundProbeInterval(observatory.value(u"probeInterval"_s)));
    config.insert(u"observatory"_s, observatory);
  }
  if (!config.value(u"burstObservatory"_s).isObject())
    return;
  QJsonObject burst = config.value(u"burstObservatory"_s).toObject();
  canonicalizeKeys(burst, {u"pingConfig"_s});
  if (!burst.value(u"pingConfig"_s).isObject())
    return;
  QJsonObject ping = burst.value(u"pingConfig"_s).toObject();
  canonicalizeKeys(ping, {u"interval"_s});
  ping.insert(u"interval"_s, boundProbeInterval(ping.value(u"interval"_s)));
  burst.insert(u"pingConfig"_s, ping);
  config.insert(u"burstObservatory"_s, burst);
}

QJsonObject customConfig(const CustomConfig& custom, const QJsonArray& inbounds,
                         const AppSettings& settings) {
  if (custom.core != CoreKind::Xray || custom.kind != u"config"_s)
    throw UnsupportedProfile(u"Этот профиль запускается только на ядре sing-box"_s);
  QList<QString> ownTags;
  for (const QJsonValue& inbound : inbounds)
    ownTags.append(inbound.toObject().value(u"tag"_s).toString());
  QJsonObject config = custom.json;
  sanitizeForeignXrayConfig(config, ownTags);
  boundProbeIntervals(config);
  config.insert(u"inbounds"_s, inbounds);
  config.insert(u"log"_s, logSection(settings));
  return config;
}

QJsonObject generatedConfig(const Profile& profile, const QJsonArray& inbounds, const AppSettings& settings,
                            const GenEnv& env) {
  const XrayRouting routing = xrayRouting(settings, env.xrayGeoData);
  return QJsonObject{
      {u"log"_s, logSection(settings)},
      {u"dns"_s, dnsConfig(settings, routing.directDomains)},
      {u"inbounds"_s, inbounds},
      {u"outbounds"_s, QJsonArray{xrayOutbound(profile, u"proxy"_s),
                                  QJsonObject{{u"tag"_s, u"direct"_s}, {u"protocol"_s, u"freedom"_s}},
                                  QJsonObject{{u"tag"_s, u"block"_s}, {u"protocol"_s, u"blackhole"_s}}}},
      {u"routing"_s, routing.routing},
  };
}

}  // namespace

QJsonObject xrayConfig(const Profile& profile, const AppSettings& settings, const GenEnv& env,
                       [[maybe_unused]] bool tun, const std::optional<QString>& bindInterface) {
  const QJsonArray inbounds{inbound(settings)};
  QJsonObject config = profile.custom ? customConfig(*profile.custom, inbounds, settings)
                                      : generatedConfig(profile, inbounds, settings, env);
  if (bindInterface && !bindInterface->isEmpty())
    bindOutbounds(config, *bindInterface);
  applyStats(config, env);
  return config;
}

}  // namespace davad::gen
