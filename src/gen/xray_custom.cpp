#include "gen/xray_custom.h"
#include "gen/xray_foreign.h"
#include "model/dart_text.h"
#include "model/util_keys.h"

#include <QJsonArray>
#include <QSet>

#include <optional>

using namespace Qt::StringLiterals;

namespace davad::gen {
namespace {

// The foreign configuration's inbounds are replaced by the local mixed inbound;
// only the proxy inbounds among them have a stand-in.
struct ForeignInbounds {
  QSet<QString> replaced;
  QSet<QString> others;
};

ForeignInbounds foreignInbounds(const QJsonObject& config) {
  static const QSet<QString> proxyProtocols = {u"socks"_s, u"http"_s, u"mixed"_s};
  ForeignInbounds inbounds;
  for (const QJsonValue& list : ciValues(config, u"inbounds"_s)) {
    for (const QJsonValue& inbound : list.toArray()) {
      bool replaced = false;
      for (const QJsonValue& protocol : ciValues(inbound, u"protocol"_s))
        replaced =
            replaced || (protocol.isString() && proxyProtocols.contains(dart::toLower(protocol.toString())));
      for (const QJsonValue& tag : ciValues(inbound, u"tag"_s)) {
        if (tag.isString())
          (replaced ? inbounds.replaced : inbounds.others).insert(tag.toString());
      }
    }
  }
  inbounds.others.subtract(inbounds.replaced);
  return inbounds;
}

void removeReverse(QJsonObject& object) {
  removeKeyFolded(object, u"reverse"_s);
}

QJsonObject adaptOutbound(const QJsonObject& original) {
  QJsonObject outbound = withoutXrayFileKeys(original).toObject();
  canonicalizeKeys(outbound, {u"settings"_s});
  if (!outbound.value(u"settings"_s).isObject())
    return outbound;
  QJsonObject settings = outbound.value(u"settings"_s).toObject();
  removeReverse(settings);
  canonicalizeKeys(settings, {u"vnext"_s});
  if (settings.value(u"vnext"_s).isArray()) {
    QJsonArray servers;
    for (const QJsonValue& element : settings.value(u"vnext"_s).toArray()) {
      if (!element.isObject()) {
        servers.append(element);
        continue;
      }
      QJsonObject server = element.toObject();
      removeReverse(server);
      canonicalizeKeys(server, {u"users"_s});
      if (server.value(u"users"_s).isArray()) {
        QJsonArray users;
        for (const QJsonValue& user : server.value(u"users"_s).toArray()) {
          if (!user.isObject()) {
            users.append(user);
            continue;
          }
          QJsonObject cleaned = user.toObject();
          removeReverse(cleaned);
          users.append(cleaned);
        }
        server.insert(u"users"_s, users);
      }
      servers.append(server);
    }
    settings.insert(u"vnext"_s, servers);
  }
  outbound.insert(u"settings"_s, settings);
  return outbound;
}

// A rule aimed at a replaced proxy inbound now takes the own inbounds instead.
// A rule aimed only at other foreign inbounds (DNS, API, transparent proxy)
// is dropped: moved to the own inbound it would capture all user traffic.
std::optional<QJsonObject> adaptRule(QJsonObject rule, const ForeignInbounds& foreign,
                                     const QList<QString>& ownTags) {
  removeKeyFolded(rule, u"webhook"_s);
  if (!filterExtValues(rule))
    return std::nullopt;
  const QString inboundTagKey = foldKey(u"inboundTag"_s);
  for (const QString& key : rule.keys()) {
    if (foldKey(key) != inboundTagKey)
      continue;
    const QJsonValue value = rule.value(key);
    if (!value.isString() && !value.isArray())
      continue;
    const QJsonArray tags = value.isString() ? QJsonArray{value} : value.toArray();
    bool namesReplaced = false;
    bool onlyOthers = !tags.isEmpty();
    for (const QJsonValue& tag : tags) {
      namesReplaced = namesReplaced || (tag.isString() && foreign.replaced.contains(tag.toString()));
      onlyOthers = onlyOthers && tag.isString() && foreign.others.contains(tag.toString());
    }
    if (onlyOthers)
      return std::nullopt;
    if (!namesReplaced)
      continue;
    QJsonArray remapped;
    for (const QJsonValue& tag : tags) {
      const bool isForeign = tag.isString() && (foreign.replaced.contains(tag.toString()) ||
                                                foreign.others.contains(tag.toString()));
      if (!isForeign)
        remapped.append(tag);
    }
    for (const QString& own : ownTags) {
      if (!remapped.contains(QJsonValue(own)))
        remapped.append(own);
    }
    rule.insert(key, remapped);
  }
  return rule;
}

QJsonObject adaptRouting(QJsonObject routing, const ForeignInbounds& foreign, const QList<QString>& ownTags) {
  removeKeyFolded(routing, u"script"_s);
  canonicalizeKeys(routing, {u"rules"_s});
  if (!routing.value(u"rules"_s).isArray())
    return routing;
  QJsonArray rules;
  for (const QJsonValue& element : routing.value(u"rules"_s).toArray()) {
    if (!element.isObject()) {
      rules.append(element);
      continue;
    }
    if (const std::optional<QJsonObject> rule = adaptRule(element.toObject(), foreign, ownTags))
      rules.append(*rule);
  }
  routing.insert(u"rules"_s, rules);
  return routing;
}

QJsonObject adaptDns(QJsonObject dns) {
  removeKeyFolded(dns, u"script"_s);
  canonicalizeKeys(dns, {u"servers"_s, u"hosts"_s});
  if (dns.value(u"servers"_s).isArray()) {
    QJsonArray servers;
    for (const QJsonValue& element : dns.value(u"servers"_s).toArray()) {
      if (!element.isObject()) {
        servers.append(element);
        continue;
      }
      QJsonObject server = element.toObject();
      if (filterExtValues(server))
        servers.append(server);
    }
    dns.insert(u"servers"_s, servers);
  }
  if (dns.value(u"hosts"_s).isObject()) {
    QJsonObject hosts = dns.value(u"hosts"_s).toObject();
    for (const QString& host : hosts.keys()) {
      if (isUnsafeExtValue(host))
        hosts.remove(host);
    }
    dns.insert(u"hosts"_s, hosts);
  }
  return dns;
}

}  // namespace

void sanitizeForeignXrayConfig(QJsonObject& config, const QList<QString>& ownInboundTags) {
  const ForeignInbounds foreign = foreignInbounds(config);

  const QStringList& allowed = foreignTopLevel();
  canonicalizeKeys(config, allowed);
  for (const QString& key : config.keys()) {
    if (!allowed.contains(key))
      config.remove(key);
  }

  if (config.value(u"outbounds"_s).isArray()) {
    QJsonArray outbounds;
    for (const QJsonValue& element : config.value(u"outbounds"_s).toArray())
      outbounds.append(element.isObject() ? QJsonValue(adaptOutbound(element.toObject())) : element);
    config.insert(u"outbounds"_s, outbounds);
  }
  if (config.value(u"routing"_s).isObject())
    config.insert(u"routing"_s, adaptRouting(config.value(u"routing"_s).toObject(), foreign, ownInboundTags));
  if (config.value(u"dns"_s).isObject())
    config.insert(u"dns"_s, adaptDns(config.value(u"dns"_s).toObject()));
}

}  // namespace davad::gen
