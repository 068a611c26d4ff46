#include "gen/singbox_outbound.h"
#include "gen/errors.h"
#include "gen/gen_common_p.h"
#include "gen/singbox_blocks_p.h"
#include "model/dart_json.h"
#include "model/dart_text.h"
#include "model/util_lists.h"
#include "model/util_plugins.h"

#include <QHash>

using namespace Qt::StringLiterals;

namespace davad::gen {

namespace {

void put(QJsonObject& object, const QString& key, const std::optional<QJsonObject>& value) {
  if (value)
    object.insert(key, *value);
}

void put(QJsonObject& object, const QString& key, const std::optional<QString>& value) {
  if (value)
    object.insert(key, *value);
}

void put(QJsonObject& object, const QString& key, const QJsonValue& value) {
  if (!dart::isNull(value))
    object.insert(key, value);
}

QJsonValue orNull(const std::optional<QString>& value) {
  return value ? QJsonValue(*value) : QJsonValue(QJsonValue::Null);
}

// sing-box compares its enumerated values exactly, in lower case; links carry them in any case.
QJsonValue lowered(const QJsonValue& value) {
  return value.isString() ? QJsonValue(dart::toLower(value.toString())) : value;
}

// sing-box port ranges ("443:443", "20000:30000") of a port-hopping list.
QJsonArray portRanges(const QString& text) {
  QJsonArray ranges;
  const std::optional<QString> normalized = normalizePortRanges(text);
  if (!normalized)
    return ranges;
  for (const QString& part : normalized->split(u',', Qt::SkipEmptyParts)) {
    const qsizetype dash = part.indexOf(u'-');
    ranges.append(dash < 0 ? part + u':' + part : part.left(dash) + u':' + part.mid(dash + 1));
  }
  return ranges;
}

QJsonObject common(const Profile& profile, const QString& type, const QString& tag) {
  return {
      {u"type"_s, type}, {u"tag"_s, tag}, {u"server"_s, profile.server}, {u"server_port"_s, profile.port}};
}

// TLS and transport as VLESS, VMess and Trojan carry them.
void putTlsAndTransport(QJsonObject& outbound, const Profile& profile) {
  put(outbound, u"tls"_s, detail::tlsBlock(profile, false));
  put(outbound, u"transport"_s, detail::transportBlock(profile.transport));
}

QJsonObject vless(const Profile& profile, const QString& tag) {
  QJsonObject outbound = common(profile, u"vless"_s, tag);
  outbound.insert(u"uuid"_s, orNull(profile.uuid));
  if (profile.flow && !profile.flow->isEmpty())
    outbound.insert(u"flow"_s, *profile.flow);
  // "none" is no sing-box value: leaving the key out is.
  const QString encoding = dart::toLower(profile.packetEncoding.value_or(u"xudp"_s));
  if (!encoding.isEmpty() && encoding != u"none"_s)
    outbound.insert(u"packet_encoding"_s, encoding);
  putTlsAndTransport(outbound, profile);
  return outbound;
}

QJsonObject vmess(const Profile& profile, const QString& tag) {
  QJsonObject outbound = common(profile, u"vmess"_s, tag);
  outbound.insert(u"uuid"_s, orNull(profile.uuid));
  outbound.insert(u"security"_s, profile.method.value_or(u"auto"_s));
  outbound.insert(u"alter_id"_s, profile.alterId.value_or(0));
  putTlsAndTransport(outbound, profile);
  return outbound;
}

QJsonObject trojan(const Profile& profile, const QString& tag) {
  QJsonObject outbound = common(profile, u"trojan"_s, tag);
  outbound.insert(u"password"_s, orNull(profile.password));
  putTlsAndTransport(outbound, profile);
  return outbound;
}

QJsonObject shadowsocks(const Profile& profile, const QString& tag) {
  QJsonObject outbound = common(profile, u"shadowsocks"_s, tag);
  outbound.insert(u"method"_s, orNull(profile.method));
  outbound.insert(u"password"_s, orNull(profile.password));
  if (profile.pluginName) {
    const QString& plugin = *profile.pluginName;
    if (!isKnownSingboxPlugin(plugin))
      throw UnsupportedProfile(u"Плагин Shadowsocks «%1» не поддерживается"_s.arg(plugin));
    outbound.insert(u"plugin"_s, plugin);
    outbound.insert(u"plugin_opts"_s, safePluginOpts(plugin, profile.pluginOpts.value_or(QString())));
  }
  return outbound;
}

QJsonObject socks(const Profile& profile, const QString& tag) {
  QJsonObject outbound = common(profile, u"socks"_s, tag);
  outbound.insert(u"version"_s, u"5"_s);
  put(outbound, u"username"_s, profile.username);
  put(outbound, u"password"_s, profile.password);
  return outbound;
}

QJsonObject http(const Profile& profile, const QString& tag) {
  QJsonObject outbound = common(profile, u"http"_s, tag);
  put(outbound, u"username"_s, profile.username);
  put(outbound, u"password"_s, profile.password);
  put(outbound, u"tls"_s, detail::tlsBlock(profile, false));
  return outbound;
}

QJsonObject hysteria2(const Profile& profile, const QString& tag) {
  QJsonObject outbound = common(profile, u"hysteria2"_s, tag);
  outbound.insert(u"password"_s, profile.password.value_or(QString()));
  if (const QJsonValue ports = profile.opts.value(u"ports"_s); ports.isString()) {
    if (const QJsonArray ranges = portRanges(ports.toString()); !ranges.isEmpty())
      outbound.insert(u"server_ports"_s, ranges);
  }
  if (const QJsonValue obfs = profile.opts.value(u"obfs"_s); obfs.isString() && !obfs.toString().isEmpty()) {
    const QJsonValue password = profile.opts.value(u"obfsPassword"_s);
    outbound.insert(u"obfs"_s,
                    QJsonObject{{u"type"_s, lowered(obfs)},
                                {u"password"_s, dart::isNull(password) ? QJsonValue(u""_s) : password}});
  }
  if (const std::optional<int> up = bandwidthMbps(profile.opts.value(u"upMbps"_s)))
    outbound.insert(u"up_mbps"_s, *up);
  if (const std::optional<int> down = bandwidthMbps(profile.opts.value(u"downMbps"_s)))
    outbound.insert(u"down_mbps"_s, *down);
  outbound.insert(u"tls"_s, detail::tlsOrEnabled(profile, true));
  return outbound;
}

QJsonObject hysteria(const Profile& profile, const QString& tag) {
  QJsonObject outbound = common(profile, u"hysteria"_s, tag);
  outbound.insert(u"up_mbps"_s, bandwidthMbps(profile.opts.value(u"upMbps"_s)).value_or(20));
  outbound.insert(u"down_mbps"_s, bandwidthMbps(profile.opts.value(u"downMbps"_s)).value_or(100));
  put(outbound, u"auth_str"_s, profile.opts.value(u"authStr"_s));
  put(outbound, u"obfs"_s, profile.opts.value(u"obfs"_s));
  outbound.insert(u"tls"_s, detail::tlsOrEnabled(profile, true));
  return outbound;
}

QJsonObject tuic(const Profile& profile, const QString& tag) {
  QJsonObject outbound = common(profile, u"tuic"_s, tag);
  outbound.insert(u"uuid"_s, orNull(profile.uuid));
  outbound.insert(u"password"_s, profile.password.value_or(QString()));
  put(outbound, u"congestion_control"_s, lowered(profile.opts.value(u"congestionControl"_s)));
  put(outbound, u"udp_relay_mode"_s, lowered(profile.opts.value(u"udpRelayMode"_s)));
  outbound.insert(u"tls"_s, detail::tlsOrEnabled(profile, true));
  return outbound;
}

QJsonObject anytls(const Profile& profile, const QString& tag) {
  QJsonObject outbound = common(profile, u"anytls"_s, tag);
  outbound.insert(u"password"_s, orNull(profile.password));
  outbound.insert(u"tls"_s, detail::tlsOrEnabled(profile, false));
  return outbound;
}

QJsonObject ssh(const Profile& profile, const QString& tag) {
  QJsonObject outbound = common(profile, u"ssh"_s, tag);
  outbound.insert(u"user"_s, profile.username.value_or(u"root"_s));
  put(outbound, u"password"_s, profile.password);
  put(outbound, u"private_key"_s, profile.opts.value(u"privateKey"_s));
  return outbound;
}

// NaiveProxy always checks the certificate chain, so only the server name is passed on.
QJsonObject naive(const Profile& profile, const QString& tag) {
  QJsonObject outbound = common(profile, u"naive"_s, tag);
  outbound.insert(u"username"_s, orNull(profile.username));
  outbound.insert(u"password"_s, orNull(profile.password));
  const bool hasSni = profile.tls && profile.tls->sni && !profile.tls->sni->isEmpty();
  outbound.insert(u"tls"_s, QJsonObject{{u"enabled"_s, true},
                                        {u"server_name"_s, hasSni ? *profile.tls->sni : profile.server}});
  if (profile.opts.value(u"quic"_s) == QJsonValue(true))
    outbound.insert(u"quic"_s, true);
  return outbound;
}

QJsonObject wireguard(const Profile& profile, const QString& tag) {
  const QJsonObject& opts = profile.opts;
  QJsonObject peer{
      {u"address"_s, profile.server},
      {u"port"_s, profile.port},
      {u"public_key"_s, dart::orNull(opts.value(u"peerPublicKey"_s))},
      {u"allowed_ips"_s, QJsonArray{u"0.0.0.0/0"_s, u"::/0"_s}},
  };
  put(peer, u"pre_shared_key"_s, opts.value(u"preSharedKey"_s));
  if (const std::optional<QJsonArray> reserved = wgReserved(opts.value(u"reserved"_s)))
    peer.insert(u"reserved"_s, *reserved);
  const QJsonValue address = opts.value(u"localAddress"_s);
  return {
      {u"type"_s, u"wireguard"_s},
      {u"tag"_s, tag},
      {u"mtu"_s, wgMtu(opts.value(u"mtu"_s), 1408)},
      {u"address"_s, dart::isNull(address) ? QJsonValue(QJsonArray{u"10.0.0.2/32"_s}) : address},
      {u"private_key"_s, dart::orNull(opts.value(u"privateKey"_s))},
      {u"peers"_s, QJsonArray{peer}},
  };
}

}  // namespace

SingboxProxy singboxProxy(const Profile& profile, const QString& tag) {
  if (profile.custom)
    return detail::customSingboxProxy(*profile.custom, tag);

  using Builder = QJsonObject (*)(const Profile&, const QString&);
  static const QHash<QString, Builder> outbounds = {
      {proto::vless, vless},
      {proto::vmess, vmess},
      {proto::trojan, trojan},
      {proto::shadowsocks, shadowsocks},
      {proto::socks, socks},
      {proto::http, http},
      {proto::hysteria2, hysteria2},
      {proto::hysteria, hysteria},
      {proto::tuic, tuic},
      {proto::anytls, anytls},
      {proto::ssh, ssh},
      {proto::naive, naive},
  };
  SingboxProxy proxy;
  if (profile.protocol == proto::wireguard) {
    proxy.endpoints.append(wireguard(profile, tag));
    return proxy;
  }
  const Builder build = outbounds.value(profile.protocol);
  if (!build)
    throw UnsupportedProfile(
        u"Протокол «%1» не поддерживается ядром sing-box"_s.arg(proto::label(profile.protocol)));
  proxy.outbounds.append(build(profile, tag));
  return proxy;
}

}  // namespace davad::gen
