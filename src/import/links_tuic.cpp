#include "import/links_p.h"
#include "model/jsonwrite.h"
#include "model/util_lists.h"
#include "model/util_text.h"

using namespace Qt::StringLiterals;

namespace davad::links {

Profile parseTuic(const QString& link) {
  const ShareUri uri = parseShareUri(link);
  const QString credentials = safeDecode(uri.userInfo);
  if (credentials.isEmpty())
    throw FormatError(u"TUIC без UUID"_s);
  Profile p = base(proto::tuic, uri);

  const qsizetype colon = credentials.indexOf(QLatin1Char(':'));
  p.uuid = colon < 0 ? credentials : credentials.left(colon);
  p.password = colon < 0 ? QString() : credentials.mid(colon + 1);

  TlsOptions tls;
  tls.sni = uri.q({u"sni"_s});
  tls.alpn = splitList(uri.q({u"alpn"_s})).value_or(QStringList{u"h3"_s});
  tls.insecure = truthy(uri.q({u"allow_insecure"_s, u"allowInsecure"_s, u"insecure"_s}).value_or(QString()));
  tls.disableSni = truthy(uri.q({u"disable_sni"_s}).value_or(QString()));
  p.tls = tls;

  jsonwrite::ObjectBuilder opts;
  if (const auto congestion = uri.q({u"congestion_control"_s, u"congestion-control"_s}))
    opts.string("congestionControl", *congestion);
  if (const auto relay = uri.q({u"udp_relay_mode"_s, u"udp-relay-mode"_s}))
    opts.string("udpRelayMode", *relay);
  p.opts = opts.object();
  return p;
}

}  // namespace davad::links
