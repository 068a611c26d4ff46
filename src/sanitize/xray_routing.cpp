#include "sanitize/guards_p.h"
#include "sanitize/xray_p.h"

#include <QJsonArray>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace davad::detail {

namespace {

namespace xr {

const KeyTable& routing() {
  static const KeyTable table = keySet({"domainstrategy", "domainmatcher", "rules", "balancers"});
  return table;
}

const KeyTable& rule() {
  static const KeyTable table =
      keySet({"type",     "domain", "domains",  "ip",          "port",        "sourceport", "localport",
              "network",  "source", "sourceip", "localip",     "user",        "vlessroute", "inboundtag",
              "protocol", "attrs",  "process",  "outboundtag", "balancertag", "ruletag",    "domainmatcher"});
  return table;
}

const KeyTable& balancer() {
  static const KeyTable table = keySet({"tag", "selector", "strategy", "fallbacktag"});
  return table;
}

const KeyTable& strategy() {
  static const KeyTable table = keySet({"type", "settings"});
  return table;
}

const KeyTable& dns() {
  static const KeyTable table = keySet({"hosts", "servers", "clientip", "querystrategy", "disablecache",
                                        "disablefallback", "disablefallbackifmatch", "tag", "servestale",
                                        "serveexpiredttl", "usesystemhosts", "enableparallelquery"});
  return table;
}

const KeyTable& dnsServer() {
  static const KeyTable table = keySet(
      {"address", "port", "domains", "expectips", "expectedips", "unexpectedips", "skipfallback", "clientip",
       "querystrategy", "tag", "timeoutms", "finalquery", "disablecache", "servestale", "serveexpiredttl"});
  return table;
}

const KeyTable& observatory() {
  static const KeyTable table = keySet({"subjectselector", "probeurl", "probeinterval", "enableconcurrency"});
  return table;
}

const KeyTable& burstObservatory() {
  static const KeyTable table = keySet({"subjectselector", "pingconfig"});
  return table;
}

const KeyTable& pingConfig() {
  static const KeyTable table =
      keySet({"destination", "connectivity", "interval", "sampling", "timeout", "httpmethod"});
  return table;
}

const KeyTable& policy() {
  static const KeyTable table = keySet({"levels", "system"});
  return table;
}

const KeyTable& policyLevel() {
  static const KeyTable table =
      keySet({"handshake", "connidle", "uplinkonly", "downlinkonly", "statsuseruplink", "statsuserdownlink",
              "statsuseronline", "buffersize"});
  return table;
}

const KeyTable& policySystem() {
  static const KeyTable table =
      keySet({"statsinbounduplink", "statsinbounddownlink", "statsoutbounduplink", "statsoutbounddownlink"});
  return table;
}

const KeyTable& metrics() {
  static const KeyTable table = keySet({"tag", "listen"});
  return table;
}

const KeyTable& fakeDns() {
  static const KeyTable table = keySet({"ippool", "poolsize"});
  return table;
}

}  // namespace xr

// What a rule matches on, as opposed to where it sends and how it is named.
bool isRuleCondition(const QString& lowerKey) {
  static const KeyTable notConditions =
      keySet({"type", "outboundtag", "balancertag", "ruletag", "domainmatcher"});
  return !notConditions.contains(lowerKey);
}

// A rule whose conditions were all dropped would catch all traffic: it goes
// as a whole. A rule written without conditions stays the catch-all it is.
void keepRulesWithConditions(QJsonObject& routing, Warnings* warnings) {
  const QString key = keyCI(routing, u"rules"_s);
  if (key.isNull() || !routing.value(key).isArray())
    return;
  const QJsonArray rules = routing.value(key).toArray();
  QJsonArray kept;
  for (qsizetype i = 0; i < rules.size(); ++i) {
    if (!rules.at(i).isObject()) {
      kept.append(rules.at(i));
      continue;
    }
    const QJsonObject rule = rules.at(i).toObject();
    const QJsonObject cleaned = keepKeys(rule, xr::rule(), u"routing.rules[%1]"_s.arg(i), warnings);
    const QStringList keys = cleaned.keys();
    if (cleaned.size() == rule.size() ||
        std::any_of(keys.begin(), keys.end(), [](const QString& k) { return isRuleCondition(k.toLower()); }))
      kept.append(cleaned);
  }
  routing.insert(key, kept);
}

void rewriteRouting(QJsonObject& config, Warnings* warnings) {
  editObject(config, u"routing"_s, [&](const QJsonObject& section) {
    QJsonObject routing = keepKeys(section, xr::routing(), u"routing"_s, warnings);
    keepRulesWithConditions(routing, warnings);
    editArray(routing, u"balancers"_s, [&](const QJsonObject& element, qsizetype index) {
      const QString path = u"routing.balancers[%1]"_s.arg(index);
      QJsonObject balancer = keepKeys(element, xr::balancer(), path, warnings);
      editObject(balancer, u"strategy"_s, [&](const QJsonObject& strategy) {
        return keepKeys(strategy, xr::strategy(), path + u".strategy"_s, warnings);
      });
      return balancer;
    });
    return routing;
  });
}

void rewriteDns(QJsonObject& config, Warnings* warnings) {
  editObject(config, u"dns"_s, [&](const QJsonObject& section) {
    QJsonObject dns = keepKeys(section, xr::dns(), u"dns"_s, warnings);
    editArray(dns, u"servers"_s, [&](const QJsonObject& server, qsizetype index) {
      return keepKeys(server, xr::dnsServer(), u"dns.servers[%1]"_s.arg(index), warnings);
    });
    return dns;
  });
}

void rewriteObservatories(QJsonObject& config, Warnings* warnings) {
  editObject(config, u"observatory"_s, [&](const QJsonObject& section) {
    return keepKeys(section, xr::observatory(), u"observatory"_s, warnings);
  });
  editObject(config, u"burstobservatory"_s, [&](const QJsonObject& section) {
    QJsonObject burst = keepKeys(section, xr::burstObservatory(), u"burstObservatory"_s, warnings);
    editObject(burst, u"pingconfig"_s, [&](const QJsonObject& ping) {
      return keepKeys(ping, xr::pingConfig(), u"burstObservatory.pingConfig"_s, warnings);
    });
    return burst;
  });
}

void rewritePolicy(QJsonObject& config, Warnings* warnings) {
  editObject(config, u"policy"_s, [&](const QJsonObject& section) {
    QJsonObject policy = keepKeys(section, xr::policy(), u"policy"_s, warnings);
    editObject(policy, u"levels"_s, [&](const QJsonObject& levels) {
      // Levels that are not objects go without a warning: they carry no key to name.
      QJsonObject kept;
      for (auto it = levels.begin(); it != levels.end(); ++it) {
        if (it.value().isObject())
          kept.insert(it.key(), keepKeys(it.value().toObject(), xr::policyLevel(),
                                         u"policy.levels."_s + it.key(), warnings));
      }
      return kept;
    });
    editObject(policy, u"system"_s, [&](const QJsonObject& system) {
      return keepKeys(system, xr::policySystem(), u"policy.system"_s, warnings);
    });
    return policy;
  });
}

void emptyStats(QJsonObject& config) {
  const QString key = keyCI(config, u"stats"_s);
  if (!key.isNull())
    config.insert(key, QJsonObject());
}

bool rewriteMetrics(QJsonObject& config, QString* error, Warnings* warnings) {
  editObject(config, u"metrics"_s, [&](const QJsonObject& section) {
    return keepKeys(section, xr::metrics(), u"metrics"_s, warnings);
  });
  const QString listen = valueCI(valueCI(config, u"metrics"_s).toObject(), u"listen"_s).toString();
  if (!listen.isEmpty() && !isLoopbackListen(listen))
    return refuse(error, u"Метрики Xray разрешены только на 127.0.0.1"_s);
  return true;
}

void rewriteFakeDns(QJsonObject& config, Warnings* warnings) {
  const QString key = keyCI(config, u"fakedns"_s);
  if (key.isNull())
    return;
  const QJsonValue fakeDns = config.value(key);
  if (fakeDns.isObject()) {
    config.insert(key, keepKeys(fakeDns.toObject(), xr::fakeDns(), u"fakedns"_s, warnings));
  } else if (fakeDns.isArray()) {
    QJsonArray pools;
    const QJsonArray list = fakeDns.toArray();
    for (const QJsonValue& pool : list)
      pools.append(keepKeys(pool.toObject(), xr::fakeDns(), u"fakedns[]"_s, warnings));
    config.insert(key, pools);
  } else {
    config.remove(key);
  }
}

bool checkProbeUrl(const QJsonObject& section, const QString& name, QString* error, const QString& message) {
  const QString url = valueCI(section, name).toString();
  return url.isEmpty() || isPublicProbeUrl(url) || refuse(error, message);
}

}  // namespace

bool rewriteXrayServices(QJsonObject& config, QString* error, Warnings* warnings) {
  rewriteRouting(config, warnings);
  rewriteDns(config, warnings);
  rewriteObservatories(config, warnings);
  rewritePolicy(config, warnings);
  emptyStats(config);
  if (!rewriteMetrics(config, error, warnings))
    return false;
  rewriteFakeDns(config, warnings);
  return true;
}

bool checkXrayServiceValues(const QJsonObject& config, QString* error) {
  for (const QString& section : {u"routing"_s, u"dns"_s, u"observatory"_s, u"burstobservatory"_s}) {
    if (!checkXrayStrings(valueCI(config, section), error))
      return false;
  }
  const QJsonObject observatory = valueCI(config, u"observatory"_s).toObject();
  if (!checkProbeUrl(observatory, u"probeurl"_s, error, u"Недопустимый адрес проверки observatory"_s))
    return false;
  const QJsonObject ping =
      valueCI(valueCI(config, u"burstobservatory"_s).toObject(), u"pingconfig"_s).toObject();
  return checkProbeUrl(ping, u"destination"_s, error, u"Недопустимый адрес проверки burstObservatory"_s) &&
         checkProbeUrl(ping, u"connectivity"_s, error,
                       u"Недопустимый адрес проверки burstObservatory.connectivity"_s) &&
         checkXrayProbeRoutes(config, error);
}

}  // namespace davad::detail
