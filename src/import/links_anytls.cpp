#include "import/links_p.h"
#include "model/util_lists.h"
#include "model/util_text.h"

using namespace Qt::StringLiterals;

namespace davad::links {

Profile parseAnytls(const QString& link) {
  const ShareUri uri = parseShareUri(link);
  if (uri.userInfo.isEmpty())
    throw FormatError(u"AnyTLS без пароля"_s);
  Profile p = base(proto::anytls, uri);
  p.password = safeDecode(uri.userInfo);

  TlsOptions tls;
  tls.sni = uri.q({u"sni"_s, u"peer"_s});
  tls.alpn = splitList(uri.q({u"alpn"_s}));
  tls.fp = uri.q({u"fp"_s});
  tls.insecure = truthy(uri.q({u"insecure"_s, u"allowInsecure"_s}).value_or(QString()));
  p.tls = tls;
  return p;
}

}  // namespace davad::links
