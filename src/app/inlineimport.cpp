#include "app/inlineimport.h"

#include <QSet>

#include "import/subscription.h"

namespace davad {

namespace {

bool hasSource(const Profile& profile) {
  return profile.source && !profile.source->isEmpty();
}

}  // namespace

InlineImport importInline(const QList<Profile>& current, const QStringList& items) {
  QSet<QString> sources;
  QSet<QString> ids;
  sources.reserve(current.size());
  ids.reserve(current.size());
  for (const Profile& profile : current) {
    if (hasSource(profile))
      sources.insert(*profile.source);
    ids.insert(profile.id);
  }

  // Share links are judged before they are read, so that the limit counts
  // new servers only and a link past it is counted without being read.
  QSet<QString> seenLinks;
  qsizetype knownLinks = 0;
  BodyLimit limit;
  limit.max = Subscription::maxServers;
  limit.counts = [&](const QString& link) {
    if (sources.contains(link) || seenLinks.contains(link)) {
      ++knownLinks;
      return false;
    }
    seenLinks.insert(link);
    return true;
  };
  ParsedBody parsed = parseSubscriptionBody(items.join(QLatin1Char('\n')), Profile::manualGroup, limit);
  InlineImport result;
  result.errors = std::move(parsed.errors);
  result.dropped = parsed.unread;

  const qsizetype parsedCount = parsed.profiles.size();
  // Servers of share links were judged as they were read; the others are
  // known by their ids.
  QSet<QString> seenIds;
  parsed.profiles.removeIf([&](const Profile& profile) {
    if (hasSource(profile))
      return false;
    if (ids.contains(profile.id) || seenIds.contains(profile.id))
      return true;
    seenIds.insert(profile.id);
    return false;
  });
  result.skipped = knownLinks + parsedCount - parsed.profiles.size();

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
