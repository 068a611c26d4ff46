#include "import/links_p.h"
#include "model/util_base64.h"
#include "model/util_text.h"

using namespace Qt::StringLiterals;

namespace davad::links {

Profile parseSocks(const QString& link) {
  const ShareUri uri = parseShareUri(link);
  Profile p = base(proto::socks, uri);
  if (uri.userInfo.isEmpty())
    return p;

  QString credentials;
  if (uri.userInfo.contains(QLatin1Char(':')))
    credentials = safeDecode(uri.userInfo);
  else
    credentials = tryB64(uri.userInfo).value_or(safeDecode(uri.userInfo));
  if (!credentials.contains(QLatin1Char(':')))
    credentials.append(QLatin1Char(':'));

  const qsizetype colon = credentials.indexOf(QLatin1Char(':'));
  const QString user = credentials.left(colon);
  const QString pass = credentials.mid(colon + 1);
  if (!user.isEmpty())
    p.username = user;
  if (!pass.isEmpty())
    p.password = pass;
  return p;
}

}  // namespace davad::links
