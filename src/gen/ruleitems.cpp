#include "gen/ruleitems.h"

#include "gen/xray_foreign.h"
#include "model/dart_text.h"
#include "model/util_addresses.h"
#include "model/util_lists.h"

#include <QJsonArray>
#include <QSet>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace davad {

namespace {

bool isAsciiLetter(QChar c) {
  const char16_t u = c.unicode();
  return (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z');
}

// Drops a leading "letters://" as a browser address would carry it.
QStringView withoutScheme(QStringView text) {
  const qsizetype end = text.indexOf(u"://");
  if (end <= 0 || !std::all_of(text.begin(), text.begin() + end, isAsciiLetter))
    return text;
  return text.sliced(end + 3);
}

// The host name a plain or "domain:" rule line names, lower case; may be
// empty. Cut as a view: every connection reads every rule line.
QString ruleHost(const QString& line, const QString& lower) {
  QStringView host = lower.startsWith(u"domain:"_s) ? QStringView(line).sliced(7) : QStringView(line);
  host = withoutScheme(host);
  // Up to the first "/", then the first ":" (left takes all of a view for -1).
  host = host.left(host.indexOf(u'/'));
  host = host.left(host.indexOf(u':'));
  if (host.startsWith(u"*."))
    host = host.sliced(2);
  else if (host.startsWith(u'.'))
    host = host.sliced(1);
  return dart::toLower(host.toString());
}

void addHost(QSet<QString>& hosts, const QJsonValue& value, bool splitPort) {
  if (!value.isString())
    return;
  QString host = dart::trim(value.toString());
  if (splitPort) {
    if (host.startsWith(QLatin1Char('['))) {
      const qsizetype close = host.indexOf(QLatin1Char(']'));
      host = close < 0 ? QString() : host.mid(1, close - 1);
    } else if (host.contains(QLatin1Char(':'))) {
      host = host.left(host.lastIndexOf(QLatin1Char(':')));
    }
  }
  host = dart::toLower(host);
  while (host.endsWith(QLatin1Char('.')))
    host.chop(1);
  if (!host.isEmpty() && !isIp(host))
    hosts.insert(host);
}

bool isLocalOutbound(const QJsonValue& outbound) {
  static const QStringList local = {u"freedom"_s, u"blackhole"_s, u"dns"_s, u"loopback"_s};
  const QList<QJsonValue> protocols = gen::ciValues(outbound, u"protocol"_s);
  return std::any_of(protocols.begin(), protocols.end(),
                     [](const QJsonValue& p) { return p.isString() && local.contains(p.toString()); });
}

void addXrayHosts(QSet<QString>& hosts, const QJsonObject& config) {
  for (const QJsonValue& list : gen::ciValues(config, u"outbounds"_s)) {
    for (const QJsonObject& outbound : objectsOf(list)) {
      if (isLocalOutbound(outbound))
        continue;
      for (const QJsonValue& settings : gen::ciValues(outbound, u"settings"_s)) {
        for (const QJsonValue& address : gen::ciValues(settings, u"address"_s))
          addHost(hosts, address, false);
        for (const QString& name : {u"vnext"_s, u"servers"_s}) {
          for (const QJsonValue& servers : gen::ciValues(settings, name)) {
            for (const QJsonObject& server : objectsOf(servers)) {
              for (const QJsonValue& address : gen::ciValues(server, u"address"_s))
                addHost(hosts, address, false);
            }
          }
        }
        for (const QJsonValue& peers : gen::ciValues(settings, u"peers"_s)) {
          for (const QJsonObject& peer : objectsOf(peers)) {
            for (const QJsonValue& endpoint : gen::ciValues(peer, u"endpoint"_s))
              addHost(hosts, endpoint, true);
          }
        }
      }
    }
  }
}

}  // namespace

namespace gen {

RuleItems parseRuleItems(const QStringList& lines) {
  RuleItems items;
  for (const QString& raw : lines) {
    const QString line = dart::trim(raw);
    if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
      continue;
    const QString lower = dart::toLower(line);
    if (lower.startsWith(u"geosite:"_s)) {
      items.geosite.append(lower.mid(8));
    } else if (lower.startsWith(u"geoip:"_s)) {
      items.geoip.append(lower.mid(6));
    } else if (lower.startsWith(u"full:"_s)) {
      items.domainFull.append(lower.mid(5));
    } else if (lower.startsWith(u"keyword:"_s)) {
      items.domainKeyword.append(lower.mid(8));
    } else if (lower.startsWith(u"regexp:"_s)) {
      items.domainRegex.append(line.mid(7));
    } else if (isCidrOrIp(line)) {
      items.ipCidr.append(line);
    } else if (const QString host = ruleHost(line, lower); !host.isEmpty()) {
      items.domainSuffix.append(host);
    }
  }
  return items;
}

}  // namespace gen

QStringList profileServerHosts(const Profile& profile) {
  QSet<QString> hosts;
  if (profile.custom) {
    if (profile.custom->core != CoreKind::Xray)
      return {};
    addXrayHosts(hosts, profile.custom->json);
  } else {
    addHost(hosts, profile.server, false);
  }
  QStringList sorted(hosts.begin(), hosts.end());
  std::sort(sorted.begin(), sorted.end());
  return sorted;
}

}  // namespace davad
