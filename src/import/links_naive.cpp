#include "import/links_p.h"
#include "model/util_text.h"

using namespace Qt::StringLiterals;

namespace davad::links {

Profile parseNaive(const QString& link) {
  const ShareUri uri = parseShareUri(link);
  if (uri.userInfo.isEmpty())
    throw FormatError(u"NaiveProxy без логина/пароля"_s);
  Profile p = base(proto::naive, uri);

  // Split before decoding, so an escaped ":" stays part of the user name.
  const qsizetype colon = uri.userInfo.indexOf(QLatin1Char(':'));
  p.username = safeDecode(colon < 0 ? uri.userInfo : uri.userInfo.left(colon));
  p.password = colon < 0 ? QString() : safeDecode(uri.userInfo.mid(colon + 1));

  TlsOptions tls;
  tls.sni = uri.q({u"sni"_s});
  p.tls = tls;

  if (uri.scheme == u"naive+quic")
    p.opts.insert(u"quic"_s, true);
  return p;
}

}  // namespace davad::links
