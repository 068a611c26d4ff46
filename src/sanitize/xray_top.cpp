#include "sanitize/guards_p.h"
#include "sanitize/xray_p.h"

#include "model/dart_text.h"

#include <QJsonArray>

#include <cmath>

using namespace Qt::StringLiterals;

namespace davad::detail {

namespace {

namespace xr {

const KeyTable& inbound() {
  static const KeyTable table = keySet({"tag", "protocol", "listen", "port", "sniffing", "settings"});
  return table;
}

const KeyTable& inboundSettings() {
  static const KeyTable table = keySet({"auth", "accounts", "udp", "ip", "userlevel", "timeout"});
  return table;
}

const KeyTable& account() {
  static const KeyTable table = keySet({"user", "pass"});
  return table;
}

const KeyTable& sniffing() {
  static const KeyTable table =
      keySet({"enabled", "destoverride", "routeonly", "metadataonly", "domainsexcluded"});
  return table;
}

}  // namespace xr

bool isListenPort(const QJsonValue& port) {
  if (!port.isDouble())
    return false;
  const double value = port.toDouble();
  return std::isfinite(value) && std::floor(value) == value && value >= 1024 && value <= 65535;
}

// Whether a LAN listener is protected by a login and password.
bool hasXrayAccounts(const QJsonObject& inbound) {
  const QJsonObject settings = valueCI(inbound, u"settings"_s).toObject();
  if (dart::toLower(valueCI(settings, u"auth"_s).toString()) != u"password"_s)
    return false;
  const QJsonValue accounts = valueCI(settings, u"accounts"_s);
  if (!accounts.isArray() || accounts.toArray().isEmpty())
    return false;
  const QJsonArray list = accounts.toArray();
  for (const QJsonValue& account : list) {
    if (!account.isObject())
      return false;
    const QJsonObject object = account.toObject();
    if (valueCI(object, u"user"_s).toString().isEmpty() || valueCI(object, u"pass"_s).toString().isEmpty())
      return false;
  }
  return true;
}

bool checkInbound(const QJsonObject& inbound, QString* error) {
  const QString protocol = valueCI(inbound, u"protocol"_s).toString();
  if (protocol != u"mixed"_s)
    return refuse(error, u"Недопустимый тип входа Xray: %1"_s.arg(quoted(protocol)));
  const QString listen = valueCI(inbound, u"listen"_s).toString();
  if (!isAllowedListenAddress(listen))
    return refuse(error, u"Недопустимый адрес прослушивания Xray"_s);
  if (!isListenPort(valueCI(inbound, u"port"_s)))
    return refuse(error, u"Недопустимый порт прослушивания Xray"_s);
  if (listen == u"0.0.0.0"_s && !hasXrayAccounts(inbound))
    return refuse(error, u"Доступ из локальной сети Xray требует логин и пароль"_s);
  return true;
}

QJsonObject rewriteInbound(const QJsonObject& element, qsizetype index, Warnings* warnings) {
  const QString path = u"inbounds[%1]"_s.arg(index);
  QJsonObject inbound = keepKeys(element, xr::inbound(), path, warnings);
  editObject(inbound, u"settings"_s, [&](const QJsonObject& settings) {
    QJsonObject kept = keepKeys(settings, xr::inboundSettings(), path + u".settings"_s, warnings);
    // Xray asks for a password only when "auth" is exactly "password": any
    // other spelling, accepted by the check, would run an open proxy.
    const QString auth = keyCI(kept, u"auth"_s);
    if (!auth.isNull() && dart::toLower(kept.value(auth).toString()) == u"password"_s)
      kept.insert(auth, u"password"_s);
    editArray(kept, u"accounts"_s, [&](const QJsonObject& account, qsizetype) {
      return keepKeys(account, xr::account(), path + u".settings.accounts"_s, warnings);
    });
    return kept;
  });
  editObject(inbound, u"sniffing"_s, [&](const QJsonObject& sniffing) {
    return keepKeys(sniffing, xr::sniffing(), path + u".sniffing"_s, warnings);
  });
  return inbound;
}

}  // namespace

QString xrayLogLevel(const QJsonObject& config) {
  return valueCI(valueCI(config, u"log"_s).toObject(), u"loglevel"_s).toString();
}

bool checkXrayInbounds(const QJsonObject& config, QString* error) {
  const QJsonValue inbounds = valueCI(config, u"inbounds"_s);
  if (!inbounds.isArray())
    return true;
  const QJsonArray list = inbounds.toArray();
  for (const QJsonValue& inbound : list) {
    if (!checkInbound(inbound.toObject(), error))
      return false;
  }
  return true;
}

void rewriteXrayInbounds(QJsonObject& config, Warnings* warnings) {
  editArray(config, u"inbounds"_s, [&](const QJsonObject& inbound, qsizetype index) {
    return rewriteInbound(inbound, index, warnings);
  });
}

void rebuildXrayLog(QJsonObject& config, const QString& level) {
  static const KeyTable levels = keySet({"debug", "info", "warning", "error", "none"});
  for (QString key = keyCI(config, u"log"_s); !key.isNull(); key = keyCI(config, u"log"_s))
    config.remove(key);
  config.insert(u"log"_s, QJsonObject{{u"loglevel"_s, levels.contains(level) ? level : u"warning"_s}});
}

}  // namespace davad::detail
