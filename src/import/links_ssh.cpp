#include "import/links_p.h"
#include "model/util_text.h"

using namespace Qt::StringLiterals;

namespace davad::links {

Profile parseSsh(const QString& link) {
  const ShareUri uri = parseShareUri(link);
  Profile p = base(proto::ssh, uri);

  const qsizetype colon = uri.userInfo.indexOf(QLatin1Char(':'));
  const QString user = safeDecode(colon < 0 ? uri.userInfo : uri.userInfo.left(colon));
  p.username = user.isEmpty() ? u"root"_s : user;
  if (colon >= 0)
    p.password = safeDecode(uri.userInfo.mid(colon + 1));
  return p;
}

}  // namespace davad::links
