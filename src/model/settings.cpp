#include "model/dart_text.h"
#include "model/jsonfields.h"
#include "model/models.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace davad {

namespace {

constexpr qsizetype kMaxCredentialLength = 64;

QString oneOf(const QJsonObject& json, const QString& key, const QStringList& allowed,
              const QString& fallback) {
  const QJsonValue value = json.value(key);
  return value.isString() && allowed.contains(value.toString()) ? value.toString() : fallback;
}

int clamped(const QJsonObject& json, const QString& key, int low, int high, int fallback) {
  const auto value = detail::optInt(json, key);
  return value ? int(std::clamp<qint64>(*value, low, high)) : fallback;
}

bool flag(const QJsonObject& json, const QString& key, bool fallback) {
  return json.value(key).toBool(fallback);
}

QStringList list(const QJsonObject& json, const QString& key) {
  return detail::strList(json.value(key)).value_or(QStringList());
}

QString credential(const QJsonObject& json, const QString& key) {
  const QJsonValue value = json.value(key);
  if (!value.isString())
    return {};
  const QString trimmed = dart::trim(value.toString());
  return trimmed.size() > kMaxCredentialLength ? QString() : trimmed;
}

}  // namespace

QJsonObject AppSettings::toJson() const {
  return {
      {u"preferredCore"_s, preferredCore},
      {u"mode"_s, mode},
      {u"mixedPort"_s, mixedPort},
      {u"allowLan"_s, allowLan},
      {u"routing"_s, routing},
      {u"rulesDirect"_s, QJsonArray::fromStringList(rulesDirect)},
      {u"rulesProxy"_s, QJsonArray::fromStringList(rulesProxy)},
      {u"rulesBlock"_s, QJsonArray::fromStringList(rulesBlock)},
      {u"dnsRemote"_s, dnsRemote},
      {u"dnsDirect"_s, dnsDirect},
      {u"ipv6"_s, ipv6},
      {u"tunStack"_s, tunStack},
      {u"tunMtu"_s, tunMtu},
      {u"logLevel"_s, logLevel},
      {u"autoConnect"_s, autoConnect},
      {u"autoStart"_s, autoStart},
      {u"startMinimized"_s, startMinimized},
      {u"hwidEnabled"_s, hwidEnabled},
      {u"subUserAgent"_s, subUserAgent},
      {u"subUpdateHours"_s, subUpdateHours},
      {u"language"_s, language},
      {u"appMode"_s, appMode},
      {u"apps"_s, QJsonArray::fromStringList(apps)},
      {u"proxyUser"_s, proxyUser},
      {u"proxyPass"_s, proxyPass},
  };
}

AppSettings AppSettings::fromJson(const QJsonObject& json) {
  using detail::strOr;
  AppSettings s;
  s.preferredCore = oneOf(json, u"preferredCore"_s, {u"auto"_s, u"sing-box"_s, u"xray"_s}, s.preferredCore);
  s.mode = oneOf(json, u"mode"_s, {connmode::proxy, connmode::tun}, s.mode);
  s.mixedPort = clamped(json, u"mixedPort"_s, 1024, 65535, s.mixedPort);
  s.allowLan = flag(json, u"allowLan"_s, s.allowLan);
  s.routing = oneOf(json, u"routing"_s, {routing::global, routing::bypassLan, routing::bypassRu}, s.routing);
  s.rulesDirect = list(json, u"rulesDirect"_s);
  s.rulesProxy = list(json, u"rulesProxy"_s);
  s.rulesBlock = list(json, u"rulesBlock"_s);
  s.dnsRemote = strOr(json, u"dnsRemote"_s, s.dnsRemote);
  s.dnsDirect = strOr(json, u"dnsDirect"_s, s.dnsDirect);
  s.ipv6 = flag(json, u"ipv6"_s, s.ipv6);
  s.tunStack = oneOf(json, u"tunStack"_s, {u"mixed"_s, u"system"_s, u"gvisor"_s}, s.tunStack);
  s.tunMtu = clamped(json, u"tunMtu"_s, 1280, 65535, s.tunMtu);
  s.logLevel = oneOf(json, u"logLevel"_s, {u"debug"_s, u"info"_s, u"warn"_s, u"error"_s}, s.logLevel);
  s.autoConnect = flag(json, u"autoConnect"_s, s.autoConnect);
  s.autoStart = flag(json, u"autoStart"_s, s.autoStart);
  s.startMinimized = flag(json, u"startMinimized"_s, s.startMinimized);
  s.hwidEnabled = flag(json, u"hwidEnabled"_s, s.hwidEnabled);
  s.subUserAgent = strOr(json, u"subUserAgent"_s, s.subUserAgent);
  s.subUpdateHours = clamped(json, u"subUpdateHours"_s, 0, 720, s.subUpdateHours);
  s.language = oneOf(json, u"language"_s, {u"ru"_s, u"en"_s}, s.language);
  s.appMode = oneOf(json, u"appMode"_s, {appmode::all, appmode::include, appmode::exclude}, s.appMode);
  s.apps = list(json, u"apps"_s);
  s.proxyUser = credential(json, u"proxyUser"_s);
  s.proxyPass = credential(json, u"proxyPass"_s);
  return s;
}

AppSettings AppSettings::patched(const QJsonObject& patch) const {
  QJsonObject json = toJson();
  for (auto it = patch.begin(); it != patch.end(); ++it)
    json.insert(it.key(), it.value());
  return fromJson(json);
}

}  // namespace davad
