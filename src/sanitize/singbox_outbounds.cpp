#include "sanitize/guards_p.h"
#include "sanitize/singbox_p.h"

#include "model/util_plugins.h"

#include <QJsonArray>

using namespace Qt::StringLiterals;

namespace davad::detail {

namespace {

const QSet<QString>& singboxOutboundTypes() {
  static const QSet<QString> types{
      u"direct"_s, u"block"_s, u"socks"_s,     u"http"_s,      u"shadowsocks"_s, u"vmess"_s,
      u"trojan"_s, u"vless"_s, u"hysteria"_s,  u"hysteria2"_s, u"tuic"_s,        u"anytls"_s,
      u"ssh"_s,    u"naive"_s, u"shadowtls"_s, u"wireguard"_s, u"selector"_s,    u"urltest"_s};
  return types;
}

// What would give a WireGuard tunnel a system interface, a listener or a binding.
const QSet<QString>& droppedEndpointKeys() {
  static const QSet<QString> keys{u"system"_s,
                                  u"name"_s,
                                  u"listen_port"_s,
                                  u"udp_timeout"_s,
                                  u"system_interface"_s,
                                  u"interface_name"_s,
                                  u"gso"_s,
                                  u"network"_s,
                                  u"bind_interface"_s,
                                  u"inet4_bind_address"_s,
                                  u"inet6_bind_address"_s,
                                  u"routing_mark"_s};
  return keys;
}

bool sanitizePlugin(QJsonObject& outbound, const QString& type, QString* error) {
  const QString pluginKey = keyCI(outbound, u"plugin"_s);
  const QString optionsKey = keyCI(outbound, u"plugin_opts"_s);
  if (pluginKey.isNull() && optionsKey.isNull())
    return true;
  const QString plugin = pluginKey.isNull() ? QString() : outbound.value(pluginKey).toString();
  const QString options = optionsKey.isNull() ? QString() : outbound.value(optionsKey).toString();
  // A null key would also match a member named "".
  if (!pluginKey.isNull())
    outbound.remove(pluginKey);
  if (!optionsKey.isNull())
    outbound.remove(optionsKey);
  if (plugin.isEmpty())
    return true;
  if (type != u"shadowsocks"_s || !isKnownSingboxPlugin(plugin))
    return refuse(error, u"Недопустимый плагин Shadowsocks: %1"_s.arg(quoted(plugin)));
  outbound.insert(u"plugin"_s, plugin);
  outbound.insert(u"plugin_opts"_s, safePluginOpts(plugin, options));
  return true;
}

}  // namespace

const QSet<QString>& privilegedDialKeys() {
  static const QSet<QString> keys{u"bind_interface"_s, u"inet4_bind_address"_s, u"inet6_bind_address"_s,
                                  u"routing_mark"_s};
  return keys;
}

bool sanitizeSingboxOutbounds(QJsonObject& config, QString* error) {
  QJsonArray outbounds = config.value(u"outbounds"_s).toArray();
  for (qsizetype i = 0; i < outbounds.size(); ++i) {
    QJsonObject outbound = outbounds.at(i).toObject();
    const QString type = valueCI(outbound, u"type"_s).toString();
    if (!singboxOutboundTypes().contains(type))
      return refuse(error, u"Недопустимый тип сервера sing-box: %1"_s.arg(quoted(type)));
    for (const QString& redirection : {u"override_address"_s, u"override_port"_s}) {
      if (!keyCI(outbound, redirection).isNull())
        return refuse(error, u"Поле %1 в исходящих sing-box запрещено"_s.arg(redirection));
    }
    removeKeysCI(outbound, privilegedDialKeys());
    // The older outbound form of WireGuard takes the same system-interface settings as the endpoint.
    if (type == u"wireguard"_s)
      removeKeysCI(outbound, droppedEndpointKeys());
    if (type == u"urltest"_s) {
      const QString url = valueCI(outbound, u"url"_s).toString();
      if (!url.isEmpty() && !isPublicProbeUrl(url))
        return refuse(error, u"Недопустимый адрес проверки urltest"_s);
    }
    if (!sanitizePlugin(outbound, type, error))
      return false;
    outbounds.replace(i, outbound);
  }
  config.insert(u"outbounds"_s, outbounds);
  return true;
}

bool sanitizeSingboxEndpoints(QJsonObject& config, QString* error) {
  QJsonArray endpoints = config.value(u"endpoints"_s).toArray();
  if (endpoints.isEmpty())
    return true;
  for (qsizetype i = 0; i < endpoints.size(); ++i) {
    QJsonObject endpoint = endpoints.at(i).toObject();
    const QString type = valueCI(endpoint, u"type"_s).toString();
    if (type != u"wireguard"_s)
      return refuse(error, u"Недопустимый тип endpoint sing-box: %1"_s.arg(quoted(type)));
    removeKeysCI(endpoint, droppedEndpointKeys());
    endpoints.replace(i, endpoint);
  }
  config.insert(u"endpoints"_s, endpoints);
  return true;
}

}  // namespace davad::detail
