#include "gen/singbox_config.h"

#include "gen/gen_common_p.h"
#include "gen/ruleitems.h"
#include "gen/singbox_rules.h"
#include "model/dart_text.h"
#include "model/jsonwrite.h"

#include <QJsonArray>
#include <QSet>

using namespace Qt::StringLiterals;

namespace davad::gen {

namespace {

const QString geoipRu = u"geoip-ru"_s;
const QString geositeRu = u"geosite-category-ru"_s;

QString logLevel(const QString& level) {
  static const QSet<QString> levels = {u"debug"_s, u"info"_s, u"warn"_s, u"error"_s};
  return levels.contains(level) ? level : u"warn"_s;
}

QJsonObject mixedInbound(const AppSettings& settings) {
  QJsonObject inbound{
      {u"type"_s, u"mixed"_s},
      {u"tag"_s, u"mixed-in"_s},
      {u"listen"_s, settings.allowLan ? u"0.0.0.0"_s : u"127.0.0.1"_s},
      {u"listen_port"_s, settings.mixedPort},
  };
  if (!settings.proxyUser.isEmpty() && !settings.proxyPass.isEmpty()) {
    inbound.insert(u"users"_s, QJsonArray{QJsonObject{
                                   {u"username"_s, settings.proxyUser},
                                   {u"password"_s, settings.proxyPass},
                               }});
  }
  return inbound;
}

QJsonObject tunInbound(const AppSettings& settings) {
  QJsonArray address{u"172.19.0.1/30"_s};
  if (settings.ipv6)
    address.append(u"fdfe:dcba:9876::1/126"_s);
  return {
      {u"type"_s, u"tun"_s},     {u"tag"_s, u"tun-in"_s},         {u"interface_name"_s, u"VodevUVO"_s},
      {u"address"_s, address},   {u"mtu"_s, settings.tunMtu},     {u"auto_route"_s, true},
      {u"strict_route"_s, true}, {u"stack"_s, settings.tunStack},
  };
}

QStringList perAppList(const QStringList& apps) {
  QStringList names;
  for (const QString& app : apps) {
    const QString name = dart::trim(app);
    if (!name.isEmpty())
      names.append(name);
  }
  return names;
}

// Everything both rule lists derive from the settings and the environment.
struct Plan {
  RuleItems direct;
  RuleItems proxy;
  RuleItems block;
  bool global = false;
  bool bypassRu = false;
  QJsonArray ruleSets;
  QStringList ruleSetTags;
  QStringList apps;
  bool perApp = false;
};

Plan makePlan(const SingboxBuild& build) {
  const AppSettings& settings = build.settings;
  Plan plan;
  plan.direct = parseRuleItems(settings.rulesDirect);
  plan.proxy = parseRuleItems(settings.rulesProxy);
  plan.block = parseRuleItems(settings.rulesBlock);
  plan.global = settings.routing == routing::global;
  plan.bypassRu = settings.routing == routing::bypassRu;
  if (plan.bypassRu) {
    for (const QString& tag : {geoipRu, geositeRu}) {
      const auto file = build.env.ruleSets.constFind(tag);
      if (file == build.env.ruleSets.constEnd())
        continue;
      plan.ruleSets.append(QJsonObject{
          {u"type"_s, u"local"_s},
          {u"tag"_s, tag},
          {u"format"_s, u"binary"_s},
          {u"path"_s, file.value()},
      });
      plan.ruleSetTags.append(tag);
    }
  }
  plan.apps = perAppList(settings.apps);
  plan.perApp = build.tun && settings.appMode != appmode::all && !plan.apps.isEmpty();
  return plan;
}

QJsonArray routeRules(const SingboxBuild& build, const Plan& plan) {
  QJsonArray rules{QJsonObject{{u"action"_s, u"sniff"_s}}};
  if (!build.directProcesses.isEmpty()) {
    rules.append(QJsonObject{
        {u"process_name"_s, QJsonArray::fromStringList(build.directProcesses)},
        {u"outbound"_s, u"direct"_s},
    });
  }
  rules.append(QJsonObject{{u"protocol"_s, u"dns"_s}, {u"action"_s, u"hijack-dns"_s}});
  if (plan.perApp) {
    // "include": every process outside the list goes direct; "exclude": the listed ones do.
    QJsonObject rule{
        {u"process_name"_s, QJsonArray::fromStringList(plan.apps)},
        {u"outbound"_s, u"direct"_s},
    };
    if (build.settings.appMode == appmode::include)
      rule.insert(u"invert"_s, true);
    rules.append(rule);
  }
  const auto addUserRule = [&rules](const RuleItems& items, const QJsonObject& action) {
    if (const std::optional<QJsonObject> rule = detail::routeRule(items, action))
      rules.append(*rule);
  };
  addUserRule(plan.block, {{u"action"_s, u"reject"_s}});
  addUserRule(plan.proxy, {{u"outbound"_s, u"proxy"_s}});
  addUserRule(plan.direct, {{u"outbound"_s, u"direct"_s}});
  if (!plan.global)
    rules.append(QJsonObject{{u"ip_is_private"_s, true}, {u"outbound"_s, u"direct"_s}});
  if (plan.bypassRu) {
    QJsonObject rule{
        {u"domain_suffix"_s, jsonwrite::stringArray(ruDomainSuffixes)},
        {u"outbound"_s, u"direct"_s},
    };
    if (!plan.ruleSetTags.isEmpty())
      rule.insert(u"rule_set"_s, QJsonArray::fromStringList(plan.ruleSetTags));
    rules.append(rule);
  }
  return rules;
}

QJsonArray dnsRules(const SingboxBuild& build, const Plan& plan) {
  const QJsonObject direct{{u"server"_s, u"dns-direct"_s}};
  QJsonArray rules;
  if (!build.serverHosts.isEmpty())
    rules.append(QJsonObject{
        {u"domain"_s, QJsonArray::fromStringList(build.serverHosts)},
        {u"server"_s, u"dns-direct"_s},
    });
  if (plan.perApp && build.settings.appMode == appmode::exclude)
    rules.append(QJsonObject{
        {u"process_name"_s, QJsonArray::fromStringList(plan.apps)},
        {u"server"_s, u"dns-direct"_s},
    });
  // Only names can be matched before resolving: the direct regexes and addresses give no DNS rule.
  RuleItems directNames;
  directNames.domainFull = plan.direct.domainFull;
  directNames.domainSuffix = plan.direct.domainSuffix;
  directNames.domainKeyword = plan.direct.domainKeyword;
  if (const std::optional<QJsonObject> rule = detail::routeRule(directNames, direct))
    rules.append(*rule);
  if (plan.bypassRu) {
    QJsonObject rule{
        {u"domain_suffix"_s, jsonwrite::stringArray(ruDomainSuffixes)},
        {u"server"_s, u"dns-direct"_s},
    };
    if (plan.ruleSetTags.contains(geositeRu))
      rule.insert(u"rule_set"_s, QJsonArray{geositeRu});
    rules.append(rule);
  }
  return rules;
}

QJsonObject dnsSection(const SingboxBuild& build, const Plan& plan) {
  const AppSettings& settings = build.settings;
  QJsonArray servers{dnsServer(settings.dnsRemote, u"dns-remote"_s, u"proxy"_s),
                     dnsServer(settings.dnsDirect, u"dns-direct"_s, std::nullopt)};
  addDomainResolvers(servers, u"dns-direct"_s);
  QJsonObject dns{
      {u"servers"_s, servers},
      {u"final"_s, u"dns-remote"_s},
      {u"strategy"_s, settings.ipv6 ? u"prefer_ipv4"_s : u"ipv4_only"_s},
  };
  const QJsonArray rules = dnsRules(build, plan);
  if (!rules.isEmpty())
    dns.insert(u"rules"_s, rules);
  return dns;
}

QJsonObject routeSection(const SingboxBuild& build, const Plan& plan) {
  QJsonObject route{
      {u"rules"_s, routeRules(build, plan)},
      {u"final"_s, u"proxy"_s},
      {u"auto_detect_interface"_s, true},
      {u"default_domain_resolver"_s, u"dns-direct"_s},
  };
  if (!plan.ruleSets.isEmpty())
    route.insert(u"rule_set"_s, plan.ruleSets);
  return route;
}

}  // namespace

QJsonObject singboxConfig(const SingboxProxy& proxy, const SingboxBuild& build) {
  const Plan plan = makePlan(build);

  QJsonArray inbounds;
  if (build.mixedInbound)
    inbounds.append(mixedInbound(build.settings));
  if (build.tun)
    inbounds.append(tunInbound(build.settings));

  QJsonArray outbounds = proxy.outbounds;
  outbounds.append(QJsonObject{{u"type"_s, u"direct"_s}, {u"tag"_s, u"direct"_s}});

  QJsonObject config{
      {u"log"_s, QJsonObject{{u"level"_s, logLevel(build.settings.logLevel)}, {u"timestamp"_s, true}}},
      {u"dns"_s, dnsSection(build, plan)},
      {u"inbounds"_s, inbounds},
      {u"outbounds"_s, outbounds},
      {u"route"_s, routeSection(build, plan)},
  };
  if (!proxy.endpoints.isEmpty())
    config.insert(u"endpoints"_s, proxy.endpoints);
  if (build.env.clashPort) {
    config.insert(u"experimental"_s,
                  QJsonObject{{u"clash_api"_s,
                               QJsonObject{
                                   {u"external_controller"_s, u"127.0.0.1:%1"_s.arg(*build.env.clashPort)},
                                   {u"secret"_s, build.env.clashSecret.value_or(QString())},
                               }}});
  }
  return config;
}

SingboxProxy singboxSocksUpstream(int port, const QString& user, const QString& password) {
  QJsonObject outbound{
      {u"type"_s, u"socks"_s},  {u"tag"_s, u"proxy"_s}, {u"server"_s, u"127.0.0.1"_s},
      {u"server_port"_s, port}, {u"version"_s, u"5"_s},
  };
  if (!user.isEmpty() && !password.isEmpty()) {
    outbound.insert(u"username"_s, user);
    outbound.insert(u"password"_s, password);
  }
  return {QJsonArray{outbound}, QJsonArray()};
}

}  // namespace davad::gen
