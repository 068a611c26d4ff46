#include "sanitize/guards_p.h"
#include "sanitize/singbox_p.h"

#include "model/dart_text.h"
#include "model/dart_number.h"
#include "model/dart_json.h"

#include <QHash>
#include <QJsonArray>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace davad::detail {

namespace {

// What urltest probes when it names no URL.
const QString kUrltestDefaultUrl = u"https://www.gstatic.com/generate_204"_s;

// The tags from which a probe can end in a "direct" outbound: the direct
// outbounds themselves and every group that holds one of them, at any depth.
QSet<QString> tagsReachingDirect(const QJsonArray& outbounds) {
  QHash<QString, QList<QString>> groupsByMember;
  QList<QString> pending;
  for (const QJsonValue& element : outbounds) {
    const QJsonObject outbound = element.toObject();
    const QString tag = valueCI(outbound, u"tag"_s).toString();
    if (valueCI(outbound, u"type"_s).toString() == u"direct"_s)
      pending.append(tag);
    const QList<QString> members = textsOf(valueCI(outbound, u"outbounds"_s));
    for (const QString& member : members)
      groupsByMember[member].append(tag);
  }
  QSet<QString> reaching;
  while (!pending.isEmpty()) {
    const QString tag = pending.takeLast();
    if (reaching.contains(tag))
      continue;
    reaching.insert(tag);
    pending.append(groupsByMember.value(tag));
  }
  return reaching;
}

// The hosts the core contacts on the configuration's own behalf: urltest
// probe targets and encrypted DNS servers.
QSet<QString> ownHosts(const QJsonObject& config) {
  static const QSet<QString> encrypted{u"https"_s, u"h3"_s, u"tls"_s, u"quic"_s};
  QSet<QString> hosts;
  const QJsonArray outbounds = config.value(u"outbounds"_s).toArray();
  for (const QJsonValue& element : outbounds) {
    const QJsonObject outbound = element.toObject();
    if (valueCI(outbound, u"type"_s).toString() != u"urltest"_s)
      continue;
    const QString url = valueCI(outbound, u"url"_s).toString();
    hosts.insert(probeHostOf(url.isEmpty() ? kUrltestDefaultUrl : url));
  }
  const QJsonArray servers = valueCI(config.value(u"dns"_s).toObject(), u"servers"_s).toArray();
  for (const QJsonValue& element : servers) {
    const QJsonObject server = element.toObject();
    if (encrypted.contains(valueCI(server, u"type"_s).toString()))
      hosts.insert(dart::toLower(valueCI(server, u"server"_s).toString()));
  }
  hosts.remove(QString());
  return hosts;
}

// Whether a DNS rule can apply to a query for one of `hosts`. Rule sets,
// logical and inverted rules cannot be read here and count as covering all.
bool ruleMayCover(const QJsonObject& rule, const QSet<QString>& hosts) {
  if (valueCI(rule, u"type"_s).toString() == u"logical"_s || valueCI(rule, u"invert"_s).toBool() ||
      !keyCI(rule, u"rule_set"_s).isNull() || !keyCI(rule, u"geosite"_s).isNull())
    return !hosts.isEmpty();
  bool hasDomainCondition = false;
  // Whether a value of the condition `key`, read by `matcher`, covers a host.
  const auto covers = [&](const QString& key, const auto& matcher) {
    hasDomainCondition = hasDomainCondition || !keyCI(rule, key).isNull();
    const QList<QString> values = textsOf(valueCI(rule, key));
    for (const QString& value : values) {
      const auto matches = matcher(value);
      if (std::any_of(hosts.begin(), hosts.end(), matches))
        return true;
    }
    return false;
  };
  const bool covered =
      covers(u"domain"_s,
             [](const QString& value) {
               return [lower = dart::toLower(value)](const QString& host) { return host == lower; };
             }) ||
      covers(u"domain_suffix"_s,
             [](const QString& value) {
               return [lower = dart::toLower(value)](const QString& host) {
                 return isSameOrSubdomain(host, lower);
               };
             }) ||
      covers(u"domain_keyword"_s,
             [](const QString& value) {
               return [lower = dart::toLower(value)](const QString& host) { return host.contains(lower); };
             }) ||
      covers(u"domain_regex"_s, [](const QString& value) {
        return [pattern = QRegularExpression(value)](const QString& host) {
          return !pattern.isValid() || pattern.match(host).hasMatch();
        };
      });
  return covered || (!hasDomainCondition && !hosts.isEmpty());
}

// A record of a predefined answer ("name. IN A 10.0.0.1") that points into
// the local network: an address or alias that is not public.
bool isLocalRecord(const QString& record) {
  static const QRegularExpression blanks(u"\\s+"_s);
  const QStringList fields = dart::trim(record).split(blanks);
  for (qsizetype i = 0; i < fields.size(); ++i) {
    const QString type = fields.at(i).toUpper();
    if (type == u"A"_s || type == u"AAAA"_s || type == u"CNAME"_s)
      return i + 1 >= fields.size() || !isPublicProbeHost(fields.at(i + 1));
  }
  return false;
}

bool checkPredefinedAnswers(const QJsonObject& config, QString* error) {
  const QSet<QString> hosts = ownHosts(config);
  const QJsonArray rules = valueCI(config.value(u"dns"_s).toObject(), u"rules"_s).toArray();
  for (const QJsonValue& element : rules) {
    const QJsonObject rule = element.toObject();
    if (valueCI(rule, u"action"_s).toString() != u"predefined"_s)
      continue;
    const QList<QString> answers = textsOf(valueCI(rule, u"answer"_s));
    const auto local = std::find_if(answers.begin(), answers.end(), isLocalRecord);
    if (local != answers.end() && ruleMayCover(rule, hosts))
      return refuse(error, u"Недопустимый ответ DNS sing-box: %1"_s.arg(quoted(*local)));
  }
  return true;
}

}  // namespace

bool sanitizeSingboxProbes(const QJsonObject& config, QString* error) {
  const QJsonArray outbounds = config.value(u"outbounds"_s).toArray();
  const QSet<QString> reachingDirect = tagsReachingDirect(outbounds);
  for (const QJsonValue& element : outbounds) {
    const QJsonObject outbound = element.toObject();
    if (valueCI(outbound, u"type"_s).toString() == u"urltest"_s &&
        reachingDirect.contains(valueCI(outbound, u"tag"_s).toString()))
      return refuse(error, u"Проверка urltest через исходящее direct запрещена"_s);
  }
  return checkPredefinedAnswers(config, error);
}

}  // namespace davad::detail
