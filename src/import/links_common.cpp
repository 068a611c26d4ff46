#include "import/links_p.h"
#include "model/textcut.h"
#include "model/util_ids.h"
#include "model/util_text.h"

using namespace Qt::StringLiterals;

namespace davad {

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
  profile.id = hashId({groupId, u"|", QStringView(link).left(hash < 0 ? link.size() : hash)});
  profile.name = sanitizeName(profile.name, false);
  if (profile.name.isEmpty())
    profile.name = profile.server + QLatin1Char(':') + QString::number(profile.port);
  profile.name = cutText(profile.name, Profile::maxNameChars);
}

}  // namespace links

}  // namespace davad
