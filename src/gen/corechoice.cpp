#include "gen/corechoice.h"

#include "gen/errors.h"
#include "gen/gen_common_p.h"
#include "model/dart_json.h"
#include "model/dart_number.h"
#include "model/dart_text.h"

#include <QSet>

using namespace Qt::StringLiterals;

namespace davad {

namespace {

// Xray checks a pinned certificate even with the chain check off.
bool xraySafeTls(const Profile& profile) {
  return !profile.tls || !profile.tls->insecure || gen::pinnedWithoutChainCheck(*profile.tls);
}

bool portHopping(const Profile& profile) {
  const QJsonValue ports = profile.opts.value(u"ports"_s);
  return ports.isString() && !ports.toString().isEmpty();
}

QList<CoreKind> coresByRules(const Profile& profile) {
  static const QSet<QString> singBoxOnly = {proto::hysteria, proto::tuic, proto::anytls, proto::ssh,
                                            proto::naive};
  static const QSet<QString> both = {proto::vless, proto::vmess, proto::trojan,   proto::shadowsocks,
                                     proto::socks, proto::http,  proto::wireguard};
  const QString& protocol = profile.protocol;
  if (singBoxOnly.contains(protocol))
    return {CoreKind::SingBox};
  if (protocol == proto::hysteria2) {
    if (!portHopping(profile) && xraySafeTls(profile))
      return {CoreKind::SingBox, CoreKind::Xray};
    return {CoreKind::SingBox};
  }
  if (!both.contains(protocol))
    return {};

  const QString transport = profile.transport ? profile.transport->type : u"tcp"_s;
  if (transport == u"xhttp"_s || transport == u"kcp"_s)
    return {CoreKind::Xray};
  if (protocol == proto::vless && profile.encryption && *profile.encryption != u"none"_s)
    return {CoreKind::Xray};
  if ((protocol == proto::vless || protocol == proto::trojan) && !profile.tls)
    return {CoreKind::SingBox};
  if (transport == u"quic"_s || transport == u"http"_s)
    return {CoreKind::SingBox};
  if (protocol == proto::shadowsocks && profile.pluginName)
    return {CoreKind::SingBox};
  if (!xraySafeTls(profile))
    return {CoreKind::SingBox};
  if (protocol == proto::wireguard)
    return {CoreKind::SingBox, CoreKind::Xray};
  return {CoreKind::Xray, CoreKind::SingBox};
}

// Shadowsocks methods: Xray implements only the AEAD ones (their names in any
// case, the 2022 ones exactly); sing-box also the stream ciphers, exactly.
bool xrayRunsMethod(const QString& method) {
  static const QSet<QString> aead = {u"aes-128-gcm"_s,        u"aes-256-gcm"_s,
                                     u"chacha20-poly1305"_s,  u"chacha20-ietf-poly1305"_s,
                                     u"xchacha20-poly1305"_s, u"xchacha20-ietf-poly1305"_s};
  static const QSet<QString> blake3 = {u"2022-blake3-aes-128-gcm"_s, u"2022-blake3-aes-256-gcm"_s,
                                       u"2022-blake3-chacha20-poly1305"_s};
  return blake3.contains(method) || aead.contains(dart::toLower(method));
}

bool singboxRunsMethod(const QString& method) {
  static const QSet<QString> methods = {u"2022-blake3-aes-128-gcm"_s,
                                        u"2022-blake3-aes-256-gcm"_s,
                                        u"2022-blake3-chacha20-poly1305"_s,
                                        u"none"_s,
                                        u"aes-128-gcm"_s,
                                        u"aes-192-gcm"_s,
                                        u"aes-256-gcm"_s,
                                        u"chacha20-ietf-poly1305"_s,
                                        u"xchacha20-ietf-poly1305"_s,
                                        u"aes-128-ctr"_s,
                                        u"aes-192-ctr"_s,
                                        u"aes-256-ctr"_s,
                                        u"aes-128-cfb"_s,
                                        u"aes-192-cfb"_s,
                                        u"aes-256-cfb"_s,
                                        u"rc4-md5"_s,
                                        u"chacha20-ietf"_s,
                                        u"xchacha20"_s};
  return methods.contains(method);
}

// Details the rules above do not look at, each of which one core refuses at start.
bool refuses(CoreKind core, const Profile& profile) {
  const bool xray = core == CoreKind::Xray;
  if (profile.protocol == proto::shadowsocks && profile.method)
    return !(xray ? xrayRunsMethod(*profile.method) : singboxRunsMethod(*profile.method));
  if (xray) {
    // Xray carries REALITY only over raw, XHTTP and gRPC.
    static const QSet<QString> realityTransports = {u"tcp"_s, u"xhttp"_s, u"grpc"_s};
    const bool reality = profile.tls && profile.tls->pbk && !profile.tls->pbk->isEmpty();
    return reality && profile.transport && !realityTransports.contains(profile.transport->type);
  }
  // sing-box knows a single VLESS flow.
  return profile.protocol == proto::vless && profile.flow && !profile.flow->isEmpty() &&
         *profile.flow != u"xtls-rprx-vision"_s;
}

}  // namespace

QList<CoreKind> supportedCores(const Profile& profile) {
  if (profile.custom)
    return {profile.custom->core};
  QList<CoreKind> cores = coresByRules(profile);
  cores.removeIf([&profile](CoreKind core) { return refuses(core, profile); });
  // sing-box cannot check a pinned certificate, so with the chain check off it would
  // trust any certificate; such a profile goes to Xray whenever Xray can carry it.
  if (profile.tls && gen::pinnedWithoutChainCheck(*profile.tls) && cores.contains(CoreKind::Xray))
    cores.removeAll(CoreKind::SingBox);
  return cores;
}

CoreKind pickCore(const Profile& profile, const QString& preferredCore) {
  const QList<CoreKind> cores = supportedCores(profile);
  if (cores.isEmpty())
    throw UnsupportedProfile(u"Протокол «%1» не поддерживается"_s.arg(proto::label(profile.protocol)));
  if (preferredCore == u"auto"_s)
    return cores.first();
  const CoreKind wanted = coreFromId(preferredCore);
  return cores.contains(wanted) ? wanted : cores.first();
}

}  // namespace davad
