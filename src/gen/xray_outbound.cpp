#include "gen/xray_outbound.h"
#include "gen/errors.h"
#include "gen/gen_common_p.h"
#include "gen/xray_parts_p.h"

#include <QJsonArray>

using namespace Qt::StringLiterals;

namespace davad::gen {
namespace {

bool nonEmpty(const std::optional<QString>& text) {
  return text && !text->isEmpty();
}

QJsonValue orNull(const std::optional<QString>& text) {
  return text ? QJsonValue(*text) : QJsonValue(QJsonValue::Null);
}

// An extras member that is present and not null.
bool usable(const QJsonObject& opts, const QString& key) {
  return opts.contains(key) && !opts.value(key).isNull();
}

QJsonObject vnext(const Profile& profile, const QJsonObject& user) {
  return QJsonObject{{u"vnext"_s, QJsonArray{QJsonObject{{u"address"_s, profile.server},
                                                         {u"port"_s, profile.port},
                                                         {u"users"_s, QJsonArray{user}}}}}};
}

QJsonObject servers(const QJsonObject& server) {
  return QJsonObject{{u"servers"_s, QJsonArray{server}}};
}

QJsonObject vlessSettings(const Profile& profile) {
  QJsonObject user{{u"id"_s, orNull(profile.uuid)},
                   {u"encryption"_s, nonEmpty(profile.encryption) ? *profile.encryption : u"none"_s}};
  if (nonEmpty(profile.flow))
    user.insert(u"flow"_s, *profile.flow);
  return vnext(profile, user);
}

QJsonObject vmessSettings(const Profile& profile) {
  return vnext(profile, QJsonObject{{u"id"_s, orNull(profile.uuid)},
                                    {u"alterId"_s, profile.alterId.value_or(0)},
                                    {u"security"_s, profile.method.value_or(u"auto"_s)}});
}

QJsonObject addressedServer(const Profile& profile) {
  return QJsonObject{{u"address"_s, profile.server}, {u"port"_s, profile.port}};
}

QJsonObject loginServer(const Profile& profile) {
  QJsonObject server = addressedServer(profile);
  if (profile.username) {
    server.insert(u"users"_s, QJsonArray{QJsonObject{{u"user"_s, *profile.username},
                                                     {u"pass"_s, profile.password.value_or(QString())}}});
  }
  return server;
}

QJsonObject hysteriaStream(const Profile& profile) {
  const Boxed<TlsOptions>& tls = profile.tls;
  QJsonObject tlsSettings{{u"serverName"_s, tls && nonEmpty(tls->sni) ? *tls->sni : profile.server}};
  tlsSettings.insert(u"alpn"_s, tls && tls->alpn && !tls->alpn->isEmpty()
                                    ? QJsonArray::fromStringList(*tls->alpn)
                                    : QJsonArray{u"h3"_s});
  if (tls && nonEmpty(tls->pin))
    tlsSettings.insert(u"pinnedPeerCertSha256"_s, *tls->pin);
  QJsonObject streamSettings{
      {u"network"_s, u"hysteria"_s},
      {u"hysteriaSettings"_s,
       QJsonObject{{u"version"_s, 2}, {u"auth"_s, profile.password.value_or(QString())}}},
      {u"security"_s, u"tls"_s},
      {u"tlsSettings"_s, tlsSettings},
  };
  if (profile.opts.value(u"obfs"_s) == QJsonValue(u"salamander"_s)) {
    const QJsonValue password = usable(profile.opts, u"obfsPassword"_s)
                                    ? profile.opts.value(u"obfsPassword"_s)
                                    : QJsonValue(QString());
    const QJsonObject salamander{{u"type"_s, u"salamander"_s},
                                 {u"settings"_s, QJsonObject{{u"password"_s, password}}}};
    streamSettings.insert(u"finalmask"_s, QJsonObject{{u"udp"_s, QJsonArray{salamander}}});
  }
  return streamSettings;
}

QString wireguardEndpoint(const Profile& profile) {
  const QString host = profile.server.contains(u':') ? u"["_s + profile.server + u"]"_s : profile.server;
  return host + u":"_s + QString::number(profile.port);
}

QJsonObject wireguardSettings(const Profile& profile) {
  const QJsonObject& opts = profile.opts;
  QJsonObject peer{{u"publicKey"_s, opts.contains(u"peerPublicKey"_s) ? opts.value(u"peerPublicKey"_s)
                                                                      : QJsonValue(QJsonValue::Null)}};
  if (usable(opts, u"preSharedKey"_s))
    peer.insert(u"preSharedKey"_s, opts.value(u"preSharedKey"_s));
  peer.insert(u"endpoint"_s, wireguardEndpoint(profile));
  peer.insert(u"allowedIPs"_s, QJsonArray{u"0.0.0.0/0"_s, u"::/0"_s});
  QJsonObject settings{
      {u"secretKey"_s,
       opts.contains(u"privateKey"_s) ? opts.value(u"privateKey"_s) : QJsonValue(QJsonValue::Null)},
      {u"address"_s, usable(opts, u"localAddress"_s) ? opts.value(u"localAddress"_s)
                                                     : QJsonValue(QJsonArray{u"10.0.0.2/32"_s})},
      {u"peers"_s, QJsonArray{peer}},
      {u"mtu"_s, wgMtu(opts.value(u"mtu"_s), 1420)},
  };
  if (const std::optional<QJsonArray> reserved = wgReserved(opts.value(u"reserved"_s)))
    settings.insert(u"reserved"_s, *reserved);
  return settings;
}

QJsonObject outbound(const QString& tag, const QString& protocol, const QJsonObject& settings) {
  return QJsonObject{{u"tag"_s, tag}, {u"protocol"_s, protocol}, {u"settings"_s, settings}};
}

}  // namespace

QJsonObject xrayOutbound(const Profile& profile, const QString& tag) {
  const QString& protocol = profile.protocol;
  if (protocol == proto::vless || protocol == proto::vmess || protocol == proto::trojan) {
    const QJsonObject settings = protocol == proto::vless ? vlessSettings(profile)
                                 : protocol == proto::vmess
                                     ? vmessSettings(profile)
                                     : servers(QJsonObject{{u"address"_s, profile.server},
                                                           {u"port"_s, profile.port},
                                                           {u"password"_s, orNull(profile.password)}});
    QJsonObject result = outbound(tag, protocol, settings);
    result.insert(u"streamSettings"_s, stream(profile));
    return result;
  }
  if (protocol == proto::shadowsocks) {
    if (profile.pluginName)
      throw UnsupportedProfile(u"Плагины Shadowsocks не поддерживаются ядром Xray"_s);
    QJsonObject server = addressedServer(profile);
    server.insert(u"method"_s, orNull(profile.method));
    server.insert(u"password"_s, orNull(profile.password));
    return outbound(tag, protocol, servers(server));
  }
  if (protocol == proto::socks || protocol == proto::http) {
    QJsonObject result = outbound(tag, protocol, servers(loginServer(profile)));
    if (protocol == proto::http && profile.tls)
      result.insert(u"streamSettings"_s, stream(profile));
    return result;
  }
  if (protocol == proto::hysteria2) {
    QJsonObject settings = addressedServer(profile);
    settings.insert(u"version"_s, 2);
    QJsonObject result = outbound(tag, u"hysteria"_s, settings);
    result.insert(u"streamSettings"_s, hysteriaStream(profile));
    return result;
  }
  if (protocol == proto::wireguard)
    return outbound(tag, protocol, wireguardSettings(profile));
  throw UnsupportedProfile(u"Протокол «%1» не поддерживается ядром Xray"_s.arg(proto::label(protocol)));
}

}  // namespace davad::gen
