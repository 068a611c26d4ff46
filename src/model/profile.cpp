#include "model/dart_json.h"
#include "model/dart_number.h"
#include "model/jsonfields.h"
#include "model/models.h"

using namespace Qt::StringLiterals;

namespace davad {

using detail::isTrue;
using detail::optStr;
using detail::putFlag;
using detail::putOpt;
using detail::strList;
using detail::strOr;

namespace {

std::optional<QJsonObject> optObject(const QJsonObject& json, const QString& key) {
  const QJsonValue value = json.value(key);
  if (!value.isObject())
    return std::nullopt;
  return value.toObject();
}

std::optional<int> optInt32(const QJsonObject& json, const QString& key) {
  const auto value = detail::optInt(json, key);
  if (!value)
    return std::nullopt;
  return dart::toInt32(*value);
}

}  // namespace

QJsonObject TlsOptions::toJson() const {
  QJsonObject json;
  putOpt(json, u"sni"_s, sni);
  if (alpn)
    json.insert(u"alpn"_s, QJsonArray::fromStringList(*alpn));
  putOpt(json, u"fp"_s, fp);
  putFlag(json, u"insecure"_s, insecure);
  putFlag(json, u"disableSni"_s, disableSni);
  putOpt(json, u"pbk"_s, pbk);
  putOpt(json, u"sid"_s, sid);
  putOpt(json, u"spx"_s, spx);
  putOpt(json, u"pin"_s, pin);
  return json;
}

TlsOptions TlsOptions::fromJson(const QJsonObject& json) {
  TlsOptions tls;
  tls.sni = optStr(json, u"sni"_s);
  tls.alpn = strList(json.value(u"alpn"_s));
  tls.fp = optStr(json, u"fp"_s);
  tls.insecure = isTrue(json, u"insecure"_s);
  tls.disableSni = isTrue(json, u"disableSni"_s);
  tls.pbk = optStr(json, u"pbk"_s);
  tls.sid = optStr(json, u"sid"_s);
  tls.spx = optStr(json, u"spx"_s);
  tls.pin = optStr(json, u"pin"_s);
  return tls;
}

QJsonObject TransportOptions::toJson() const {
  QJsonObject json{{u"type"_s, type}};
  putOpt(json, u"host"_s, host);
  putOpt(json, u"path"_s, path);
  putOpt(json, u"serviceName"_s, serviceName);
  putOpt(json, u"authority"_s, authority);
  putOpt(json, u"mode"_s, mode);
  putOpt(json, u"headerType"_s, headerType);
  putOpt(json, u"seed"_s, seed);
  if (!dart::isNull(extra))
    json.insert(u"extra"_s, extra);
  return json;
}

TransportOptions TransportOptions::fromJson(const QJsonObject& json) {
  TransportOptions transport;
  transport.type = strOr(json, u"type"_s, transport.type);
  transport.host = optStr(json, u"host"_s);
  transport.path = optStr(json, u"path"_s);
  transport.serviceName = optStr(json, u"serviceName"_s);
  transport.authority = optStr(json, u"authority"_s);
  transport.mode = optStr(json, u"mode"_s);
  transport.headerType = optStr(json, u"headerType"_s);
  transport.seed = optStr(json, u"seed"_s);
  transport.extra = json.value(u"extra"_s);
  return transport;
}

QJsonObject CustomConfig::toJson() const {
  QJsonObject out{{u"core"_s, coreId(core)}, {u"kind"_s, kind}, {u"json"_s, json}};
  if (deps)
    out.insert(u"deps"_s, *deps);
  return out;
}

CustomConfig CustomConfig::fromJson(const QJsonObject& json) {
  CustomConfig custom;
  const QJsonValue core = json.value(u"core"_s);
  custom.core = core.isString() ? coreFromId(core.toString()) : CoreKind::SingBox;
  custom.kind = strOr(json, u"kind"_s, u"outbound"_s);
  custom.json = optObject(json, u"json"_s).value_or(QJsonObject());
  const QJsonValue deps = json.value(u"deps"_s);
  if (deps.isArray())
    custom.deps = deps.toArray();
  return custom;
}

QJsonObject Profile::toJson() const {
  QJsonObject json{
      {u"id"_s, id},         {u"groupId"_s, groupId}, {u"name"_s, name}, {u"protocol"_s, protocol},
      {u"server"_s, server}, {u"port"_s, port},
  };
  putOpt(json, u"uuid"_s, uuid);
  putOpt(json, u"password"_s, password);
  putOpt(json, u"username"_s, username);
  putOpt(json, u"method"_s, method);
  putOpt(json, u"flow"_s, flow);
  putOpt(json, u"encryption"_s, encryption);
  if (alterId)
    json.insert(u"alterId"_s, *alterId);
  putOpt(json, u"packetEncoding"_s, packetEncoding);
  if (tls)
    json.insert(u"tls"_s, tls->toJson());
  if (transport)
    json.insert(u"transport"_s, transport->toJson());
  putOpt(json, u"pluginName"_s, pluginName);
  putOpt(json, u"pluginOpts"_s, pluginOpts);
  if (!opts.isEmpty())
    json.insert(u"opts"_s, opts);
  if (custom)
    json.insert(u"custom"_s, custom->toJson());
  putOpt(json, u"source"_s, source);
  return json;
}

Profile Profile::fromJson(const QJsonObject& json) {
  Profile p;
  p.id = strOr(json, u"id"_s, p.id);
  p.groupId = strOr(json, u"groupId"_s, p.groupId);
  p.name = strOr(json, u"name"_s, p.name);
  p.protocol = strOr(json, u"protocol"_s, p.protocol);
  p.server = strOr(json, u"server"_s, p.server);
  p.port = optInt32(json, u"port"_s).value_or(0);
  p.uuid = optStr(json, u"uuid"_s);
  p.password = optStr(json, u"password"_s);
  p.username = optStr(json, u"username"_s);
  p.method = optStr(json, u"method"_s);
  p.flow = optStr(json, u"flow"_s);
  p.encryption = optStr(json, u"encryption"_s);
  p.alterId = optInt32(json, u"alterId"_s);
  p.packetEncoding = optStr(json, u"packetEncoding"_s);
  if (const auto tls = optObject(json, u"tls"_s))
    p.tls = TlsOptions::fromJson(*tls);
  if (const auto transport = optObject(json, u"transport"_s))
    p.transport = TransportOptions::fromJson(*transport);
  p.pluginName = optStr(json, u"pluginName"_s);
  p.pluginOpts = optStr(json, u"pluginOpts"_s);
  p.opts = optObject(json, u"opts"_s).value_or(QJsonObject());
  if (const auto custom = optObject(json, u"custom"_s))
    p.custom = CustomConfig::fromJson(*custom);
  p.source = optStr(json, u"source"_s);
  return p;
}

}  // namespace davad
