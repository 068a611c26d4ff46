#include "import/links_p.h"
#include "model/util_text.h"

using namespace Qt::StringLiterals;

namespace davad::links {

Profile parseTrojan(const QString& link) {
  const ShareUri uri = parseShareUri(link);
  if (uri.userInfo.isEmpty())
    throw FormatError(u"Trojan без пароля"_s);
  Profile p = base(proto::trojan, uri);
  p.password = safeDecode(uri.userInfo);
  p.flow = uri.q({u"flow"_s});
  p.tls = parseTls(uri, u"tls"_s);
  p.transport = parseTransport(uri);
  return p;
}

}  // namespace davad::links
