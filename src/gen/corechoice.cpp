#include "gen/corechoice.h"

#include "gen/errors.h"
#include "gen/gen_common_p.h"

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

}  // namespace

QList<CoreKind> supportedCores(const Profile& profile) {
  if (profile.custom)
    return {profile.custom->core};
  QList<CoreKind> cores = coresByRules(profile);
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
