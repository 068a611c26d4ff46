#include "import/links_p.h"
#include "model/util_lists.h"
#include "model/util_text.h"

#include "model/dart_text.h"

using namespace Qt::StringLiterals;

namespace davad::links {

Boxed<TlsOptions> parseTls(const ShareUri& uri, const QString& defaultSecurity) {
  const QString security = dart::toLower(uri.q({u"security"_s}).value_or(defaultSecurity));
  // "xtls" is the old name of the same TLS layer.
  const bool reality = security == u"reality"_s;
  if (!reality && security != u"tls"_s && security != u"xtls"_s)
    return std::nullopt;

  TlsOptions tls;
  tls.sni = uri.q({u"sni"_s, u"peer"_s, u"serverName"_s, u"servername"_s});
  tls.alpn = splitList(uri.q({u"alpn"_s}));
  tls.fp = uri.q({u"fp"_s, u"fingerprint"_s});
  tls.insecure = truthy(uri.q({u"allowInsecure"_s, u"insecure"_s, u"allow_insecure"_s, u"skip-cert-verify"_s})
                            .value_or(QString()));
  tls.pin = uri.q({u"pinSHA256"_s, u"pcs"_s});

  if (reality) {
    tls.pbk = uri.q({u"pbk"_s, u"publicKey"_s});
    if (!tls.pbk)
      throw FormatError(u"Reality без публичного ключа (pbk)"_s);
    tls.sid = uri.q({u"sid"_s, u"shortId"_s}).value_or(QString());
    tls.spx = uri.q({u"spx"_s});
    if (!tls.fp)
      tls.fp = u"chrome"_s;
  }
  return tls;
}

}  // namespace davad::links
