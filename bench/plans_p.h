#pragma once

// The connections the benchmarks generate: a VLESS Reality server in proxy
// and TUN mode for each core, with "bypass-ru" routing, user rules, rule sets,
// the Clash API and metrics, as the client builds them for a connection.

#include "gen/runplan.h"

#include <QFile>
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

inline AppSettings planSettings(const PlanCase& plan) {
  AppSettings settings = AppSettings().patched(parseObject(R"({
    "routing": "bypass-ru", "rulesDirect": ["bank.example", "10.20.0.0/16"],
    "rulesProxy": ["full:chat.example", "keyword:video"], "rulesBlock": ["geosite:ads"],
    "appMode": "exclude", "apps": ["game.exe"]})"));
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
