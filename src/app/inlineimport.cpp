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
  seen.reserve(parsed.profiles.size());
  const qsizetype parsedCount = parsed.profiles.size();
  parsed.profiles.removeIf([&](const Profile& profile) {
    const bool known = hasSource(profile) ? sources.contains(*profile.source) : ids.contains(profile.id);
    const QString key = importKey(profile);
    if (known || seen.contains(key))
      return true;
    seen.insert(key);
    return false;
  });
  result.skipped = parsedCount - parsed.profiles.size();
  if (parsed.profiles.size() > Subscription::maxServers) {
    result.dropped = parsed.profiles.size() - Subscription::maxServers;
    parsed.profiles.resize(Subscription::maxServers);
  }

  // The current servers come first, so they keep their ids.
  QStringList numbered;
  numbered.reserve(current.size() + parsed.profiles.size());
  for (const Profile& profile : current)
    numbered.append(profile.id);
  for (const Profile& profile : std::as_const(parsed.profiles))
    numbered.append(profile.id);
  dedupeIds(numbered);
  for (qsizetype i = 0; i < parsed.profiles.size(); ++i)
    parsed.profiles[i].id = numbered.at(current.size() + i);
  result.added = std::move(parsed.profiles);
  return result;
}

}  // namespace davad
