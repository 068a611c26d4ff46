#include "import/links_p.h"
#include "model/util_base64.h"
#include "model/util_text.h"

#include "model/dart_text.h"

using namespace Qt::StringLiterals;

namespace davad::links {

namespace {

// "method:password" of the SIP002 user info, given either as base64 or percent-encoded.
QString sip002Credentials(const QString& userInfo) {
  if (const auto decoded = tryB64(userInfo); decoded && decoded->contains(QLatin1Char(':')))
    return *decoded;
  return safeDecode(userInfo);
}

// The older form: everything before the query and fragment is one base64 text of
// "method:password@host:port". Only trailing "/" are cut, since "/" is a base64 character.
ShareUri decodeLegacy(const ShareUri& outer) {
  QString encoded = outer.host + outer.path;
  while (encoded.endsWith(QLatin1Char('/')))
    encoded.chop(1);
  const auto decoded = tryB64(encoded);
  if (!decoded)
    throw FormatError(u"Shadowsocks: не удалось разобрать ссылку"_s);
  ShareUri inner = parseShareUri(u"ss://"_s + *decoded);
  inner.fragment = outer.fragment;
  return inner;
}

}  // namespace

Profile parseShadowsocks(const QString& link) {
  ShareUri uri = parseShareUri(link);
  QString credentials;
  if (uri.userInfo.isEmpty()) {
    uri = decodeLegacy(uri);
    credentials = uri.userInfo;
  } else {
    credentials = sip002Credentials(uri.userInfo);
  }
  const qsizetype colon = credentials.indexOf(QLatin1Char(':'));
  if (colon < 0)
    throw FormatError(u"Shadowsocks: нет шифра/пароля"_s);

  Profile p = base(proto::shadowsocks, uri);
  p.method = dart::toLower(credentials.left(colon));
  p.password = credentials.mid(colon + 1);

  if (const auto plugin = uri.q({u"plugin"_s})) {
    const qsizetype semicolon = plugin->indexOf(QLatin1Char(';'));
    QString name = semicolon < 0 ? *plugin : plugin->left(semicolon);
    if (name == u"simple-obfs")
      name = u"obfs-local"_s;
    p.pluginName = name;
    if (semicolon >= 0)
      p.pluginOpts = plugin->mid(semicolon + 1);
  }
  return p;
}

}  // namespace davad::links
