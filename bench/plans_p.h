#pragma once

// The connections the benchmarks generate: a VLESS Reality server in proxy
// and TUN mode for each core, with "bypass-ru" routing, the user's own rules,
// rule sets, the Clash API and metrics, as the client builds them for a
// connection.

#include "gen/runplan.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>

#include <cstdlib>

namespace davad::bench {

struct PlanCase {
  const char* name;
  const char* settings;
};

inline constexpr PlanCase planCases[] = {
    {"sing-box proxy", R"({"mode": "proxy", "preferredCore": "sing-box"})"},
    {"sing-box tun", R"({"mode": "tun", "preferredCore": "sing-box"})"},
    {"xray proxy", R"({"mode": "proxy", "preferredCore": "xray"})"},
    {"xray tun", R"({"mode": "tun", "preferredCore": "xray"})"},
};

inline QJsonObject parseObject(const QByteArray& json) {
  const QJsonDocument doc = QJsonDocument::fromJson(json);
  if (!doc.isObject())
    abort();
  return doc.object();
}

// A folder holding the rule-set files the configurations name.
inline const QString& coresDir() {
  static QTemporaryDir dir;
  static const QString path = [] {
    for (const char* name : {"geoip-ru.srs", "geosite-category-ru.srs"}) {
      QFile file(dir.filePath(QString::fromLatin1(name)));
      if (!file.open(QIODevice::WriteOnly))
        abort();
    }
    return dir.path();
  }();
  return path;
}

inline Profile realityProfile() {
  return Profile::fromJson(parseObject(R"({
    "id": "bench", "name": "Reality", "protocol": "vless", "server": "vpn.example.com", "port": 443,
    "uuid": "2b7e1516-28ae-4d2a-a6d2-0b6f1e0c9d11", "flow": "xtls-rprx-vision",
    "tls": {"sni": "www.microsoft.com", "fp": "chrome", "pbk": "jNXHt1yRo0vDuchQlIP6Z0ZvjT3KtzVI-T4E7RoLJS0",
            "sid": "6ba85179e30d4fc2"}})"));
}

// The rules of a user who keeps their own lists: 20 domain and 20 address
// entries in each of the three, in the forms users write them.
inline QJsonArray userRules(const QString& list) {
  QJsonArray rules;
  for (int i = 0; i < 20; ++i) {
    const QString n = QString::number(i);
    switch (i % 5) {
      case 0:
        rules.append(QStringLiteral("%1-%2.example.com").arg(list, n));
        break;
      case 1:
        rules.append(QStringLiteral("full:api.%1-%2.example.net").arg(list, n));
        break;
      case 2:
        rules.append(QStringLiteral("keyword:%1%2").arg(list, n));
        break;
      case 3:
        rules.append(QStringLiteral("domain:cdn%2.%1.example.org").arg(list, n));
        break;
      default:
        rules.append(QStringLiteral("*.static%2.%1.example.io").arg(list, n));
    }
    switch (i % 4) {
      case 0:
        rules.append(QStringLiteral("10.%1.0.0/16").arg(i));
        break;
      case 1:
        rules.append(QStringLiteral("203.0.113.%1").arg(i));
        break;
      case 2:
        rules.append(QStringLiteral("198.51.%1.0/24").arg(i));
        break;
      default:
        rules.append(QStringLiteral("2001:db8:%1::/48").arg(i, 0, 16));
    }
  }
  return rules;
}

enum class Rules { User, Few };

// The settings of a connection: the user's own rules, or the few of a user
// who hardly keeps any (the earlier data, kept to compare).
inline AppSettings planSettings(const PlanCase& plan, Rules rules = Rules::User) {
  AppSettings settings = AppSettings().patched(parseObject(R"({
    "routing": "bypass-ru", "rulesDirect": ["bank.example", "10.20.0.0/16"],
    "rulesProxy": ["full:chat.example", "keyword:video"], "rulesBlock": ["geosite:ads"],
    "appMode": "exclude", "apps": ["game.exe"]})"));
  if (rules == Rules::User) {
    settings =
        settings.patched(QJsonObject{{QStringLiteral("rulesDirect"), userRules(QStringLiteral("direct"))},
                                     {QStringLiteral("rulesProxy"), userRules(QStringLiteral("proxy"))},
                                     {QStringLiteral("rulesBlock"), userRules(QStringLiteral("block"))}});
  }
  return settings.patched(parseObject(plan.settings));
}

inline GenEnv connectionEnv() {
  GenEnv env;
  env.clashPort = 50231;
  env.clashSecret = QStringLiteral("a3f9d2c4e8b17065a3f9d2c4e8b17065");
  env.metricsPort = 50232;
  env.xrayGeoData = true;
  for (const char* tag : {"geoip-ru", "geosite-category-ru"}) {
    const QString name = QString::fromLatin1(tag);
    env.ruleSets.insert(name, coresDir() + u'/' + name + QStringLiteral(".srs"));
  }
  return env;
}

}  // namespace davad::bench
