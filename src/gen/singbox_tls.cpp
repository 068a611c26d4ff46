#include "gen/errors.h"
#include "gen/gen_common_p.h"
#include "gen/singbox_blocks_p.h"

#include <QJsonArray>

using namespace Qt::StringLiterals;

namespace davad::gen::detail {

std::optional<QJsonObject> tlsBlock(const Profile& profile, bool quic) {
  if (!profile.tls)
    return std::nullopt;
  const TlsOptions& tls = *profile.tls;
  // sing-box has no pinning; with the chain check off it would trust any certificate.
  if (pinnedWithoutChainCheck(tls))
    throw UnsupportedProfile(u"Закреплённый сертификат (pin) не поддерживается ядром sing-box"_s);

  QJsonObject block{{u"enabled"_s, true}};
  if (tls.sni && !tls.sni->isEmpty())
    block.insert(u"server_name"_s, *tls.sni);
  if (tls.insecure)
    block.insert(u"insecure"_s, true);
  if (tls.disableSni)
    block.insert(u"disable_sni"_s, true);
  if (tls.alpn && !tls.alpn->isEmpty())
    block.insert(u"alpn"_s, QJsonArray::fromStringList(*tls.alpn));
  if (!quic) {
    const std::optional<QString> fingerprint = normalizeFingerprint(tls.fp);
    const bool reality = tls.pbk && !tls.pbk->isEmpty();
    // A Reality handshake always needs a uTLS fingerprint.
    if (fingerprint || reality)
      block.insert(u"utls"_s,
                   QJsonObject{{u"enabled"_s, true}, {u"fingerprint"_s, fingerprint.value_or(u"chrome"_s)}});
    if (reality)
      block.insert(u"reality"_s, QJsonObject{{u"enabled"_s, true},
                                             {u"public_key"_s, *tls.pbk},
                                             {u"short_id"_s, tls.sid.value_or(QString())}});
  }
  return block;
}

QJsonObject tlsOrEnabled(const Profile& profile, bool quic) {
  return tlsBlock(profile, quic).value_or(QJsonObject{{u"enabled"_s, true}});
}

}  // namespace davad::gen::detail
