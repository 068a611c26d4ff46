#include "import/singboxitem.h"

#include "import/configcheck.h"
#include "model/dart_json.h"
#include "model/dart_number.h"
#include "model/dart_text.h"
#include "model/util_keys.h"
#include "model/util_lists.h"
#include "model/util_plugins.h"

#include <QJsonArray>
#include <QSet>

using namespace Qt::StringLiterals;

namespace davad {

namespace {

const QSet<QString>& singboxOutboundTypes() {
  static const QSet<QString> types = {
      u"direct"_s,    u"block"_s,  u"socks"_s,    u"http"_s,     u"shadowsocks"_s, u"vmess"_s,
      u"trojan"_s,    u"naive"_s,  u"hysteria"_s, u"vless"_s,    u"shadowtls"_s,   u"tuic"_s,
      u"hysteria2"_s, u"anytls"_s, u"ssh"_s,      u"selector"_s, u"urltest"_s,
  };
  return types;
}

bool isLocalPathKey(const QString& key) {
  return key == "executable_path"_L1 || key == "extra_args"_L1 || key == "netns"_L1 ||
         key.endsWith("_path"_L1) || key.endsWith("_paths"_L1);
}

void checkPlugin(QJsonObject& obj, const QString& type) {
  if (!obj.contains("plugin"_L1) && !obj.contains("plugin_opts"_L1))
    return;
  const QJsonValue plugin = obj.value("plugin"_L1);
  if (!plugin.isString() || plugin.toString().isEmpty()) {
    obj.remove("plugin"_L1);
    obj.remove("plugin_opts"_L1);
    return;
  }
  const QString name = plugin.toString();
  if (type != "shadowsocks"_L1)
    throw SingboxSanitizeError(u"Недопустимый плагин Shadowsocks: %1"_s.arg(name));
  if (!isKnownSingboxPlugin(name))
    throw SingboxSanitizeError(u"sing-box: плагин Shadowsocks «%1» не поддерживается"_s.arg(name));
  const QJsonValue opts = obj.value("plugin_opts"_L1);
  obj.insert("plugin_opts"_L1, safePluginOpts(name, opts.isString() ? opts.toString() : QString()));
}

// The item resolves its own server name through the direct DNS server of the
// generated configuration; a bare "domain_strategy" moves into the resolver.
void fixDialFields(QJsonObject& obj) {
  static const QSet<QString> strategies = {u"prefer_ipv4"_s, u"prefer_ipv6"_s, u"ipv4_only"_s,
                                           u"ipv6_only"_s};
  const QJsonValue strategyValue = obj.take("domain_strategy"_L1);
  const bool hasStrategy = strategyValue.isString() && strategies.contains(strategyValue.toString());
  const QJsonValue resolver = obj.value("domain_resolver"_L1);
  if (resolver.isObject() || hasStrategy) {
    QJsonObject fixed = resolver.isObject() ? resolver.toObject() : QJsonObject();
    fixed.insert("server"_L1, u"dns-direct"_s);
    if (hasStrategy && !fixed.contains("strategy"_L1))
      fixed.insert("strategy"_L1, strategyValue);
    obj.insert("domain_resolver"_L1, fixed);
  } else if (obj.contains("domain_resolver"_L1)) {
    obj.insert("domain_resolver"_L1, u"dns-direct"_s);
  }
}

QJsonObject wireguardPeer(const QJsonValue& address, const QJsonValue& port, const QJsonValue& publicKey,
                          const QJsonValue& preSharedKey, const QJsonValue& allowedIps,
                          const QJsonValue& reserved) {
  QJsonObject peer{
      {u"address"_s, dart::orNull(address)},
      {u"port"_s, dart::orNull(port)},
      {u"public_key"_s, dart::orNull(publicKey)},
      {u"allowed_ips"_s, dart::isNull(allowedIps) ? QJsonArray{u"0.0.0.0/0"_s, u"::/0"_s} : allowedIps},
  };
  if (!dart::isNull(preSharedKey))
    peer.insert("pre_shared_key"_L1, preSharedKey);
  if (!dart::isNull(reserved))
    peer.insert("reserved"_L1, reserved);
  return peer;
}

QJsonObject legacyWireguardToEndpoint(const QJsonObject& obj) {
  static const QSet<QString> dropped = {
      u"type"_s,
      u"server"_s,
      u"server_port"_s,
      u"local_address"_s,
      u"peer_public_key"_s,
      u"pre_shared_key"_s,
      u"reserved"_s,
      u"peers"_s,
      u"system_interface"_s,
      u"interface_name"_s,
      u"gso"_s,
      u"network"_s,
  };
  QJsonArray peers;
  for (const QJsonValue& value : obj.value("peers"_L1).toArray()) {
    if (!value.isObject())
      continue;
    const QJsonObject p = value.toObject();
    peers.append(wireguardPeer(p.value("server"_L1), p.value("server_port"_L1), p.value("public_key"_L1),
                               p.value("pre_shared_key"_L1), p.value("allowed_ips"_L1),
                               p.value("reserved"_L1)));
  }
  if (peers.isEmpty()) {
    peers.append(wireguardPeer(obj.value("server"_L1), obj.value("server_port"_L1),
                               obj.value("peer_public_key"_L1), obj.value("pre_shared_key"_L1),
                               QJsonValue(QJsonValue::Undefined), obj.value("reserved"_L1)));
  }

  QJsonObject endpoint{{u"type"_s, u"wireguard"_s}};
  for (auto it = obj.begin(); it != obj.end(); ++it) {
    if (!dropped.contains(it.key()))
      endpoint.insert(it.key(), it.value());
  }
  const QJsonValue localAddress = obj.value("local_address"_L1);
  if (!dart::isNull(localAddress))
    endpoint.insert("address"_L1, localAddress);
  endpoint.insert("peers"_L1, peers);
  return endpoint;
}

void checkType(const QString& type, bool isEndpoint, bool inDetourChain) {
  const bool wireguard = type == "wireguard"_L1;
  if (isEndpoint) {
    if (!wireguard)
      throw SingboxSanitizeError(u"sing-box: тип endpoint «%1» не поддерживается"_s.arg(type));
    return;
  }
  if (wireguard) {
    if (inDetourChain)
      throw SingboxSanitizeError(u"sing-box: WireGuard в цепочке detour не поддерживается"_s);
    return;
  }
  const bool known = singboxOutboundTypes().contains(type);
  if (!inDetourChain) {
    if (!known)
      throw SingboxSanitizeError(u"sing-box: тип outbound «%1» не поддерживается"_s.arg(type));
    return;
  }
  if (!known || type == "selector"_L1 || type == "urltest"_L1)
    throw SingboxSanitizeError(u"sing-box: тип «%1» в цепочке detour не поддерживается"_s.arg(type));
}

}  // namespace

std::pair<QString, QJsonObject> sanitizeSingboxItem(const QJsonObject& item, bool isEndpoint,
                                                    bool inDetourChain) {
  const QString type = dart::toString(item.value("type"_L1));
  checkType(type, isEndpoint, inDetourChain);

  if (hasControlCharacter(item.value("server"_L1).toString()))
    throw SingboxSanitizeError(u"Недопустимый адрес сервера"_s);
  for (const QJsonObject& peer : objectsOf(item.value("peers"_L1)))
    if (hasControlCharacter(peer.value("address"_L1).toString()) ||
        hasControlCharacter(peer.value("server"_L1).toString()))
      throw SingboxSanitizeError(u"Недопустимый адрес сервера"_s);

  QJsonObject obj = withoutKeysDeep(item, isLocalPathKey).toObject();
  if (const std::optional<QString> problem = configKeyProblem(obj))
    throw SingboxSanitizeError(*problem);
  checkPlugin(obj, type);
  fixDialFields(obj);

  if (isEndpoint)
    return {u"endpoint"_s, obj};
  if (type == "wireguard"_L1)
    return {u"endpoint"_s, legacyWireguardToEndpoint(obj)};
  return {u"outbound"_s, obj};
}

}  // namespace davad
