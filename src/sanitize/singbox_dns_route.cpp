#include "sanitize/guards_p.h"
#include "sanitize/singbox_p.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QRegularExpression>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace davad::detail {

namespace {

const QSet<QString>& singboxDnsTypes() {
  static const QSet<QString> types{u"local"_s, u"dhcp"_s,  u"udp"_s, u"tcp"_s,
                                   u"tls"_s,   u"https"_s, u"h3"_s,  u"quic"_s};
  return types;
}

QString fileNameOf(const QString& path) {
  const qsizetype slash = std::max(path.lastIndexOf(u'/'), path.lastIndexOf(u'\\'));
  return path.mid(slash + 1);
}

// A local rule set may only name a plain .srs file that lies in `appDir`.
bool sanitizeRuleSet(QJsonObject& ruleSet, const QString& appDir, QString* error) {
  static const QRegularExpression safeName(u"^[A-Za-z0-9._-]{1,64}\\.srs$"_s);
  if (valueCI(ruleSet, u"type"_s).toString() != u"local"_s)
    return refuse(error, u"Разрешены только локальные rule-set'ы"_s);
  const QString pathKey = keyCI(ruleSet, u"path"_s);
  const QString name = fileNameOf(pathKey.isNull() ? QString() : ruleSet.value(pathKey).toString());
  const QString file = QDir(appDir).filePath(name);
  if (appDir.isEmpty() || !safeName.match(name).hasMatch() || name.contains(u".."_s) ||
      !QFileInfo(file).isFile())
    return refuse(error, u"Rule-set вне каталога приложения"_s);
  ruleSet.remove(pathKey);
  ruleSet.insert(u"path"_s, QDir::toNativeSeparators(file));
  return true;
}

// Route options that send a connection elsewhere than its destination, in
// any rule at any depth.
bool checkRedirection(const QJsonValue& value, QString* error) {
  if (value.isArray()) {
    const QJsonArray array = value.toArray();
    return std::all_of(array.begin(), array.end(),
                       [error](const QJsonValue& element) { return checkRedirection(element, error); });
  }
  const QJsonObject object = value.toObject();
  for (auto it = object.begin(); it != object.end(); ++it) {
    const QString key = it.key().toLower();
    if (key == u"override_address"_s || key == u"override_port"_s)
      return refuse(error, u"Поле %1 в правилах sing-box запрещено"_s.arg(key));
    if (!checkRedirection(it.value(), error))
      return false;
  }
  return true;
}

}  // namespace

void dropScrubbedRules(QJsonObject& section) {
  const QString key = keyCI(section, u"rules"_s);
  if (key.isNull() || !section.value(key).isArray())
    return;
  const QJsonArray rules = section.value(key).toArray();
  QJsonArray kept;
  for (const QJsonValue& rule : rules) {
    if (!rule.isObject() || scrubObject(rule.toObject()) == rule.toObject())
      kept.append(rule);
  }
  section.insert(key, kept);
}

bool sanitizeSingboxDns(QJsonObject& config, QString* error) {
  QJsonObject dns = config.value(u"dns"_s).toObject();
  if (config.value(u"dns"_s).isObject()) {
    dropScrubbedRules(dns);
    config.insert(u"dns"_s, dns);
  }
  const QString serversKey = keyCI(dns, u"servers"_s);
  if (serversKey.isNull())
    return true;
  static const QSet<QString> encrypted{u"https"_s, u"h3"_s, u"tls"_s, u"quic"_s};
  QJsonArray servers = dns.value(serversKey).toArray();
  for (qsizetype i = 0; i < servers.size(); ++i) {
    QJsonObject server = servers.at(i).toObject();
    const QString type = valueCI(server, u"type"_s).toString();
    if (!singboxDnsTypes().contains(type))
      return refuse(error, u"Недопустимый тип DNS-сервера sing-box: %1"_s.arg(quoted(type)));
    removeKeysCI(server, privilegedDialKeys());
    if (encrypted.contains(type)) {
      const QString host = valueCI(server, u"server"_s).toString();
      if (!host.isEmpty() && !isPublicProbeHost(host))
        return refuse(error, u"Недопустимый адрес DNS-сервера sing-box"_s);
    }
    servers.replace(i, server);
  }
  dns.remove(serversKey);
  dns.insert(u"servers"_s, servers);
  config.insert(u"dns"_s, dns);
  return true;
}

bool sanitizeSingboxExperimental(QJsonObject& config, QString* error) {
  const QJsonObject clashApi = valueCI(config.value(u"experimental"_s).toObject(), u"clash_api"_s).toObject();
  config.remove(u"experimental"_s);
  const QString controller = valueCI(clashApi, u"external_controller"_s).toString();
  if (controller.isEmpty())
    return true;
  if (!isLoopbackListen(controller))
    return refuse(error, u"Clash API разрешён только на 127.0.0.1"_s);
  // Without a secret any local program, or a web page, could steer the core.
  const QString secret = valueCI(clashApi, u"secret"_s).toString();
  if (secret.isEmpty())
    return refuse(error, u"Clash API разрешён только с секретом"_s);
  const QJsonObject reduced{{u"external_controller"_s, controller}, {u"secret"_s, secret}};
  config.insert(u"experimental"_s, QJsonObject{{u"clash_api"_s, reduced}});
  return true;
}

bool sanitizeSingboxRoute(QJsonObject& config, const QString& appDir, QString* error) {
  static const QSet<QString> droppedRouteKeys{u"default_interface"_s, u"default_mark"_s};
  QJsonObject route = config.value(u"route"_s).toObject();
  removeKeysCI(route, droppedRouteKeys);
  if (!checkRedirection(valueCI(route, u"rules"_s), error))
    return false;
  dropScrubbedRules(route);
  const QString ruleSetKey = keyCI(route, u"rule_set"_s);
  if (!ruleSetKey.isNull()) {
    QJsonArray ruleSets = route.value(ruleSetKey).toArray();
    for (qsizetype i = 0; i < ruleSets.size(); ++i) {
      QJsonObject ruleSet = ruleSets.at(i).toObject();
      if (!sanitizeRuleSet(ruleSet, appDir, error))
        return false;
      ruleSets.replace(i, ruleSet);
    }
    route.remove(ruleSetKey);
    route.insert(u"rule_set"_s, ruleSets);
  }
  if (route.isEmpty())
    config.remove(u"route"_s);
  else
    config.insert(u"route"_s, route);
  return true;
}

}  // namespace davad::detail
