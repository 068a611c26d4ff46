#include "import/links_p.h"
#include "model/jsonwrite.h"
#include "model/textcut.h"
#include "model/util_ids.h"
#include "model/util_text.h"

#include <QJsonDocument>

using namespace Qt::StringLiterals;

namespace davad {

namespace links {

namespace {

// Starts a member: the opening brace or a comma, the key (plain ASCII) and the colon.
QByteArray& member(QByteArray& members, std::string_view key) {
  if (members.isEmpty()) {
    // Room for the usual few options at once.
    members.reserve(128);
    members += '{';
  } else {
    members += ',';
  }
  members += '"';
  members.append(key.data(), qsizetype(key.size()));
  members += "\":";
  return members;
}

}  // namespace

void OptsText::text(std::string_view key, const QString& value) {
  jsonwrite::appendString(member(m_members, key), value);
}

void OptsText::integer(std::string_view key, qint64 value) {
  member(m_members, key) += QByteArray::number(value);
}

QJsonObject OptsText::object() const {
  if (m_members.isEmpty())
    return {};
  return QJsonDocument::fromJson(m_members + '}').object();
}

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
  profile.id = hashId({groupId, u"|", QStringView(link).left(hash < 0 ? link.size() : hash)});
  profile.name = sanitizeName(profile.name, false);
  if (profile.name.isEmpty())
    profile.name = profile.server + QLatin1Char(':') + QString::number(profile.port);
  profile.name = cutText(profile.name, Profile::maxNameChars);
}

}  // namespace links

}  // namespace davad
