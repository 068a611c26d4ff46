#include "app/inlineimport.h"

#include <QSet>

#include "import/subscription.h"

namespace davad {

namespace {

bool hasSource(const Profile& profile) {
  return profile.source && !profile.source->isEmpty();
}

QString importKey(const Profile& profile) {
  return hasSource(profile) ? QStringLiteral("s:") + *profile.source : QStringLiteral("i:") + profile.id;
}

}  // namespace

InlineImport importInline(const QList<Profile>& current, const QStringList& items) {
  ParsedBody parsed = parseSubscriptionBody(items.join(QLatin1Char('\n')), Profile::manualGroup);
  InlineImport result;
  result.errors = std::move(parsed.errors);

  QSet<QString> sources;
  QSet<QString> ids;
  sources.reserve(current.size());
  ids.reserve(current.size());
  for (const Profile& profile : current) {
    if (hasSource(profile))
      sources.insert(*profile.source);
    ids.insert(profile.id);
  }

  QSet<QString> seen;
  QList<Profile> kept;
  for (Profile& profile : parsed.profiles) {
    const bool known = hasSource(profile) ? sources.contains(*profile.source) : ids.contains(profile.id);
    if (known)
      continue;
    const QString key = importKey(profile);
    if (seen.contains(key))
      continue;
    seen.insert(key);
    kept.append(std::move(profile));
  }
  result.skipped = parsed.profiles.size() - kept.size();

  // The current servers come first, so they keep their ids.
  QList<Profile> all;
  all.reserve(current.size() + kept.size());
  all.append(current);
  all.append(std::move(kept));
  dedupeProfileIds(all);
  result.added = all.mid(current.size());
  return result;
}

}  // namespace davad
