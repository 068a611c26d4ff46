#include "import/links.h"

#include "import/links_internal.h"
#include "model/dartcompat.h"

#include <QList>
#include <QSet>

using namespace Qt::StringLiterals;

namespace davad {

namespace {

using SchemeParser = Profile (*)(const QString& link);

struct Scheme {
  QString name;
  SchemeParser parse;  // null while the scheme has no parser: its links give no value
};

// Tried in this order; a scheme is wired by naming its parser in its row.
const QList<Scheme>& schemeTable() {
  // clang-format off
  static const QList<Scheme> table = {
      {u"vless"_s, links::parseVless},
      {u"vmess"_s, links::parseVmess},
      {u"trojan"_s, nullptr},
      {u"ss"_s, nullptr},
      {u"socks"_s, nullptr},
      {u"socks5"_s, nullptr},
      {u"hysteria2"_s, nullptr},
      {u"hy2"_s, nullptr},
      {u"hysteria"_s, nullptr},
      {u"tuic"_s, nullptr},
      {u"wireguard"_s, nullptr},
      {u"wg"_s, nullptr},
      {u"anytls"_s, nullptr},
      {u"ssh"_s, nullptr},
      {u"naive+https"_s, nullptr},
      {u"naive+quic"_s, nullptr},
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

namespace links {

Profile base(const QString& protocol, const ShareUri& uri) {
  Profile profile;
  profile.groupId = Profile::manualGroup;
  profile.name = uri.fragment;
  profile.protocol = protocol;
  profile.server = uri.host;
  profile.port = uri.portInt();
  return profile;
}

void completeProfile(Profile& profile, const QString& link, const QString& groupId) {
  if (profile.server.isEmpty())
    throw FormatError(u"в ссылке нет адреса сервера"_s);
  profile.groupId = groupId;
  profile.source = link;
  // The fragment is only a display name: renaming a server keeps its id.
  const qsizetype hash = link.indexOf(QLatin1Char('#'));
  profile.id = hashId(groupId + QLatin1Char('|') + (hash < 0 ? link : link.left(hash)));
  profile.name = sanitizeName(profile.name, false);
  if (profile.name.isEmpty())
    profile.name = profile.server + QLatin1Char(':') + QString::number(profile.port);
}

}  // namespace links

std::optional<Profile> parseLink(const QString& link, const QString& groupId) {
  const QString trimmed = dart::trim(link);
  const qint64 length = detail::shareSchemeLength(trimmed);
  if (length == 0)
    return std::nullopt;
  const QString scheme = dart::toLower(trimmed.left(length));
  for (const Scheme& row : schemeTable()) {
    if (row.name != scheme)
      continue;
    if (!row.parse)
      return std::nullopt;
    Profile profile = row.parse(trimmed);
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
