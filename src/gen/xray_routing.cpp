#include "gen/gen_common_p.h"
#include "gen/ruleitems.h"
#include "gen/xray_parts_p.h"
#include "model/jsonwrite.h"

#include <QJsonArray>

using namespace Qt::StringLiterals;

namespace davad::gen {
namespace {

QStringList prefixed(const QString& prefix, const QStringList& entries) {
  QStringList matchers;
  matchers.reserve(entries.size());
  for (const QString& entry : entries)
    matchers.append(prefix + entry);
  return matchers;
}

// Geosite names are left out without the geodata files: Xray refuses to start on them.
QStringList domainValues(const RuleItems& items, bool geoData) {
  QStringList matchers = prefixed(u"domain:"_s, items.domainSuffix);
  matchers += prefixed(u"full:"_s, items.domainFull);
  matchers += prefixed(u"keyword:"_s, items.domainKeyword);
  matchers += prefixed(u"regexp:"_s, items.domainRegex);
  if (geoData)
    matchers += prefixed(u"geosite:"_s, items.geosite);
  return matchers;
}

QJsonObject rule(const QString& key, const QStringList& matchers, const QString& outboundTag) {
  return QJsonObject{{key, jsonwrite::stringArray(matchers)}, {u"outboundTag"_s, outboundTag}};
}

QJsonArray rulesFor(const RuleItems& items, const QString& outboundTag, bool geoData) {
  const QStringList domains = domainValues(items, geoData);
  QStringList ips = items.ipCidr;
  if (geoData)
    ips += prefixed(u"geoip:"_s, items.geoip);
  QJsonArray rules;
  if (!domains.isEmpty())
    rules.append(rule(u"domain"_s, domains, outboundTag));
  if (!ips.isEmpty())
    rules.append(rule(u"ip"_s, ips, outboundTag));
  return rules;
}

bool hasIpMatchers(const RuleItems& items, bool geoData) {
  return !items.ipCidr.isEmpty() || (geoData && !items.geoip.isEmpty());
}

}  // namespace

XrayRouting xrayRouting(const AppSettings& settings, bool geoData) {
  const RuleItems block = parseRuleItems(settings.rulesBlock);
  const RuleItems proxy = parseRuleItems(settings.rulesProxy);
  const RuleItems direct = parseRuleItems(settings.rulesDirect);
  const bool bypassLocal = settings.routing != routing::global;
  const bool bypassRu = settings.routing == routing::bypassRu;

  QJsonArray rules;
  for (const QJsonValue& r : rulesFor(block, u"block"_s, geoData))
    rules.append(r);
  for (const QJsonValue& r : rulesFor(proxy, u"proxy"_s, geoData))
    rules.append(r);
  for (const QJsonValue& r : rulesFor(direct, u"direct"_s, geoData))
    rules.append(r);

  QStringList directDomains = domainValues(direct, geoData);
  if (bypassLocal) {
    rules.append(rule(u"domain"_s, localDomainRules, u"direct"_s));
    rules.append(rule(u"ip"_s, privateCidrs, u"direct"_s));
    directDomains += localDomainRules;
  }
  if (bypassRu) {
    QStringList ruDomains = prefixed(u"domain:"_s, ruDomainSuffixes);
    if (geoData)
      ruDomains.append(u"geosite:category-ru"_s);
    rules.append(rule(u"domain"_s, ruDomains, u"direct"_s));
    if (geoData)
      rules.append(rule(u"ip"_s, {u"geoip:ru"_s}, u"direct"_s));
    directDomains += ruDomains;
  }

  const bool resolveForIp = hasIpMatchers(block, geoData) || hasIpMatchers(proxy, geoData) ||
                            hasIpMatchers(direct, geoData) || (bypassRu && geoData);
  const QJsonObject section{{u"domainStrategy"_s, resolveForIp ? u"IPIfNonMatch"_s : u"AsIs"_s},
                            {u"rules"_s, rules}};
  return {section, directDomains};
}

}  // namespace davad::gen
