#include "import/links.h"

#include "import/configcheck.h"
#include "import/links_p.h"
#include "model/asciicase.h"
#include "model/dart_text.h"

#include <QList>
#include <QSet>

using namespace Qt::StringLiterals;

namespace davad {

namespace {

using SchemeParser = Profile (*)(const QString& link);

struct Scheme {
  QString name;
  SchemeParser parse;
};

// Tried in this order; the set of supported schemes is made from the same rows.
const QList<Scheme>& schemeTable() {
  // clang-format off
  static const QList<Scheme> table = {
      {u"vless"_s, links::parseVless},
      {u"vmess"_s, links::parseVmess},
      {u"trojan"_s, links::parseTrojan},
      {u"ss"_s, links::parseShadowsocks},
      {u"socks"_s, links::parseSocks},
      {u"socks5"_s, links::parseSocks},
      {u"hysteria2"_s, links::parseHysteria2},
      {u"hy2"_s, links::parseHysteria2},
      {u"hysteria"_s, links::parseHysteria},
      {u"tuic"_s, links::parseTuic},
      {u"wireguard"_s, links::parseWireguard},
      {u"wg"_s, links::parseWireguard},
      {u"anytls"_s, links::parseAnytls},
      {u"ssh"_s, links::parseSsh},
      {u"naive+https"_s, links::parseNaive},
      {u"naive+quic"_s, links::parseNaive},
  };
  // clang-format on
  return table;
}

const QSet<QString>& supportedSchemes() {
  static const QSet<QString> schemes = [] {
    QSet<QString> names;
    for (const Scheme& scheme : schemeTable())
      names.insert(scheme.name);
    return names;
  }();
  return schemes;
}

}  // namespace

std::optional<Profile> parseLink(const QString& link, const QString& groupId) {
  const QString trimmed = dart::trim(link);
  const qint64 length = detail::shareSchemeLength(trimmed);
  if (length == 0)
    return std::nullopt;
  const QStringView scheme = QStringView(trimmed).left(length);
  for (const Scheme& row : schemeTable()) {
    // Schemes are ASCII, so ASCII case folding is the whole of it.
    if (!equalsAsciiCi(scheme, row.name))
      continue;
    Profile profile = row.parse(trimmed);
    if (hasControlCharacter(profile.server))
      throw FormatError(u"Недопустимый адрес сервера"_s);
    links::completeProfile(profile, trimmed, groupId);
    return profile;
  }
  return std::nullopt;
}

bool looksLikeShareLink(const QString& text) {
  const QString trimmed = dart::trim(text);
  const qint64 length = detail::shareSchemeLength(trimmed);
  return length > 0 && supportedSchemes().contains(dart::toLower(trimmed.left(length)));
}

}  // namespace davad
