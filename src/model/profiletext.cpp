#include "model/profiletext.h"

#include "model/dart_json.h"
#include "model/jsonfields.h"
#include "model/jsonwrite.h"

#include <initializer_list>
#include <string_view>

namespace davad {

using jsonwrite::ObjectWriter;

namespace {

void putOpt(ObjectWriter& object, const char* key, const std::optional<QString>& value) {
  if (value)
    object.string(key, *value);
}

void putFlag(ObjectWriter& object, const char* key, bool value) {
  if (value)
    object.key(key) += "true";
}

// The members of each record in Qt's order of keys; the record's toJson
// says which are written.
void appendTls(QByteArray& out, const TlsOptions& tls) {
  ObjectWriter object(out);
  if (tls.alpn) {
    QByteArray& list = object.key("alpn");
    list += '[';
    for (qsizetype i = 0; i < tls.alpn->size(); ++i) {
      if (i > 0)
        list += ',';
      jsonwrite::appendString(list, tls.alpn->at(i));
    }
    list += ']';
  }
  putFlag(object, "disableSni", tls.disableSni);
  putOpt(object, "fp", tls.fp);
  putFlag(object, "insecure", tls.insecure);
  putOpt(object, "pbk", tls.pbk);
  putOpt(object, "pin", tls.pin);
  putOpt(object, "sid", tls.sid);
  putOpt(object, "sni", tls.sni);
  putOpt(object, "spx", tls.spx);
}

void appendTransport(QByteArray& out, const TransportOptions& transport) {
  ObjectWriter object(out);
  putOpt(object, "authority", transport.authority);
  if (!dart::isNull(transport.extra))
    jsonwrite::appendValue(object.key("extra"), transport.extra);
  putOpt(object, "headerType", transport.headerType);
  putOpt(object, "host", transport.host);
  putOpt(object, "mode", transport.mode);
  putOpt(object, "path", transport.path);
  putOpt(object, "seed", transport.seed);
  putOpt(object, "serviceName", transport.serviceName);
  object.string("type", transport.type);
}

void appendCustom(QByteArray& out, const CustomConfig& custom) {
  ObjectWriter object(out);
  object.string("core", coreId(custom.core));
  if (custom.deps)
    jsonwrite::appendValue(object.key("deps"), *custom.deps);
  jsonwrite::appendValue(object.key("json"), custom.json);
  object.string("kind", custom.kind);
}

}  // namespace

void appendProfileJson(QByteArray& out, const Profile& profile) {
  ObjectWriter object(out);
  if (profile.alterId)
    object.integer("alterId", *profile.alterId);
  if (profile.custom)
    appendCustom(object.key("custom"), *profile.custom);
  putOpt(object, "encryption", profile.encryption);
  putOpt(object, "flow", profile.flow);
  object.string("groupId", profile.groupId);
  object.string("id", profile.id);
  putOpt(object, "method", profile.method);
  object.string("name", profile.name);
  if (!profile.opts.isEmpty())
    jsonwrite::appendValue(object.key("opts"), profile.opts);
  putOpt(object, "packetEncoding", profile.packetEncoding);
  putOpt(object, "password", profile.password);
  putOpt(object, "pluginName", profile.pluginName);
  putOpt(object, "pluginOpts", profile.pluginOpts);
  object.integer("port", profile.port);
  object.string("protocol", profile.protocol);
  object.string("server", profile.server);
  putOpt(object, "source", profile.source);
  if (profile.tls)
    appendTls(object.key("tls"), *profile.tls);
  if (profile.transport)
    appendTransport(object.key("transport"), *profile.transport);
  putOpt(object, "username", profile.username);
  putOpt(object, "uuid", profile.uuid);
}

namespace {

bool readTls(JsonScanner& scanner, TextPool& pool, TlsOptions& tls) {
  SeenKeys seen(scanner);
  std::string_view key;
  if (!scanner.enterObject())
    return false;
  while (scanner.nextKey(key)) {
    bool ok = true;
    switch (seen.find(key, {"sni", "alpn", "fp", "insecure", "disableSni", "pbk", "sid", "spx", "pin"})) {
      case 0:
        ok = readOptText(scanner, &pool, tls.sni);
        break;
      case 1: {
        QJsonValue alpn;
        ok = scanner.readValue(alpn);
        tls.alpn = detail::strList(alpn);
        break;
      }
      case 2:
        ok = readOptText(scanner, &pool, tls.fp);
        break;
      case 3:
        tls.insecure = scanner.readIsTrue();
        break;
      case 4:
        tls.disableSni = scanner.readIsTrue();
        break;
      case 5:
        ok = readOptText(scanner, &pool, tls.pbk);
        break;
      case 6:
        ok = readOptText(scanner, &pool, tls.sid);
        break;
      case 7:
        ok = readOptText(scanner, &pool, tls.spx);
        break;
      case 8:
        ok = readOptText(scanner, &pool, tls.pin);
        break;
      default:
        ok = scanner.skipValue();
    }
    if (!ok || scanner.failed())
      return scanner.fail();
  }
  return !scanner.failed();
}

bool readTransport(JsonScanner& scanner, TextPool& pool, TransportOptions& transport) {
  SeenKeys seen(scanner);
  std::string_view key;
  if (!scanner.enterObject())
    return false;
  const QString defaultType = transport.type;
  while (scanner.nextKey(key)) {
    bool ok = true;
    switch (seen.find(
        key, {"type", "host", "path", "serviceName", "authority", "mode", "headerType", "seed", "extra"})) {
      case 0:
        ok = readText(scanner, &pool, transport.type, defaultType);
        break;
      case 1:
        ok = readOptText(scanner, &pool, transport.host);
        break;
      case 2:
        ok = readOptText(scanner, &pool, transport.path);
        break;
      case 3:
        ok = readOptText(scanner, &pool, transport.serviceName);
        break;
      case 4:
        ok = readOptText(scanner, &pool, transport.authority);
        break;
      case 5:
        ok = readOptText(scanner, &pool, transport.mode);
        break;
      case 6:
        ok = readOptText(scanner, &pool, transport.headerType);
        break;
      case 7:
        ok = readOptText(scanner, &pool, transport.seed);
        break;
      case 8:
        ok = scanner.readValue(transport.extra);
        break;
      default:
        ok = scanner.skipValue();
    }
    if (!ok || scanner.failed())
      return scanner.fail();
  }
  return !scanner.failed();
}

// An object member read through Qt (opts, custom): the object, or nothing
// for any other value.
bool readObject(JsonScanner& scanner, std::optional<QJsonObject>& out) {
  out.reset();
  if (scanner.peek() != '{')
    return scanner.skipValue();
  QJsonValue value;
  if (!scanner.readValue(value))
    return false;
  out = value.toObject();
  return true;
}

bool readOptInt32(JsonScanner& scanner, std::optional<int>& out) {
  out.reset();
  if (scanner.peek() != '0')
    return scanner.skipValue();
  int value = 0;
  if (!scanner.readInt32(value))
    return false;
  out = value;
  return true;
}

}  // namespace

bool readProfileJson(JsonScanner& scanner, TextPool& pool, Profile& p) {
  SeenKeys seen(scanner);
  std::string_view key;
  if (!scanner.enterObject())
    return false;
  const Profile defaults;
  while (scanner.nextKey(key)) {
    bool ok = true;
    switch (seen.find(
        key, {"id",       "groupId",   "name",       "protocol",   "server",     "port",    "uuid",
              "password", "username",  "method",     "flow",       "encryption", "alterId", "packetEncoding",
              "tls",      "transport", "pluginName", "pluginOpts", "opts",       "custom",  "source"})) {
      case 0:
        ok = readText(scanner, nullptr, p.id, defaults.id);
        break;
      case 1:
        ok = readText(scanner, &pool, p.groupId, defaults.groupId);
        break;
      case 2:
        ok = readText(scanner, nullptr, p.name, defaults.name);
        break;
      case 3:
        ok = readText(scanner, &pool, p.protocol, defaults.protocol);
        break;
      case 4:
        ok = readText(scanner, nullptr, p.server, defaults.server);
        break;
      case 5: {
        std::optional<int> port;
        ok = readOptInt32(scanner, port);
        p.port = port.value_or(0);
        break;
      }
      case 6:
        ok = readOptText(scanner, &pool, p.uuid);
        break;
      case 7:
        ok = readOptText(scanner, &pool, p.password);
        break;
      case 8:
        ok = readOptText(scanner, &pool, p.username);
        break;
      case 9:
        ok = readOptText(scanner, &pool, p.method);
        break;
      case 10:
        ok = readOptText(scanner, &pool, p.flow);
        break;
      case 11:
        ok = readOptText(scanner, &pool, p.encryption);
        break;
      case 12:
        ok = readOptInt32(scanner, p.alterId);
        break;
      case 13:
        ok = readOptText(scanner, &pool, p.packetEncoding);
        break;
      case 14:
        if (scanner.peek() == '{')
          ok = readTls(scanner, pool, p.tls.emplace());
        else
          ok = scanner.skipValue();
        break;
      case 15:
        if (scanner.peek() == '{')
          ok = readTransport(scanner, pool, p.transport.emplace());
        else
          ok = scanner.skipValue();
        break;
      case 16:
        ok = readOptText(scanner, &pool, p.pluginName);
        break;
      case 17:
        ok = readOptText(scanner, &pool, p.pluginOpts);
        break;
      case 18: {
        std::optional<QJsonObject> opts;
        ok = readObject(scanner, opts);
        p.opts = opts.value_or(QJsonObject());
        break;
      }
      case 19: {
        std::optional<QJsonObject> custom;
        ok = readObject(scanner, custom);
        if (custom)
          p.custom = CustomConfig::fromJson(*custom);
        break;
      }
      case 20:
        ok = readOptText(scanner, nullptr, p.source);
        break;
      default:
        ok = scanner.skipValue();
    }
    if (!ok || scanner.failed())
      return scanner.fail();
  }
  return !scanner.failed();
}

}  // namespace davad
