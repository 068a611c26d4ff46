#include "app/subscriptionmerge.h"

#include <algorithm>
#include <iterator>
#include <optional>

using namespace Qt::StringLiterals;

namespace davad {

namespace {

// Equal connection keys need these equal: a cheap test before the keys are built.
bool mayConnectAlike(const Profile& a, const Profile& b) {
  return a.port == b.port && a.server == b.server && a.protocol == b.protocol && a.groupId == b.groupId;
}

const Profile* findById(const QList<Profile>& list, const QString& id) {
  const auto it = std::find_if(list.begin(), list.end(), [&](const Profile& p) { return p.id == id; });
  return it == list.end() ? nullptr : &*it;
}

std::optional<Profile> memberOfGroup(const QList<Profile>& list, const QString& id, const QString& groupId) {
  const Profile* profile = id.isEmpty() ? nullptr : findById(list, id);
  if (profile == nullptr || profile->groupId != groupId)
    return std::nullopt;
  return *profile;
}

}  // namespace

QJsonObject connectionKey(const Profile& profile) {
  Profile keyed = profile;
  if (keyed.custom)
    keyed.custom->json.remove(u"remarks"_s);
  QJsonObject key = keyed.toJson();
  key.remove(u"id"_s);
  key.remove(u"name"_s);
  key.remove(u"source"_s);
  return key;
}

bool isPanelConfig(const Profile& profile) {
  return profile.custom && profile.custom->core == CoreKind::Xray && profile.custom->kind == u"config"_s;
}

const Profile* successorOf(const Profile& old, std::span<const Profile> list) {
  const QJsonObject oldKey = connectionKey(old);
  const Profile* keyMatch = nullptr;
  for (const Profile& candidate : list) {
    if (!mayConnectAlike(candidate, old) || connectionKey(candidate) != oldKey)
      continue;
    if (candidate.name == old.name)
      return &candidate;
    if (keyMatch == nullptr)
      keyMatch = &candidate;
  }
  if (keyMatch != nullptr)
    return keyMatch;
  const auto byName =
      std::find_if(list.begin(), list.end(), [&](const Profile& p) { return p.name == old.name; });
  if (byName != list.end())
    return &*byName;
  const auto byAddress = std::find_if(list.begin(), list.end(), [&](const Profile& p) {
    return p.protocol == old.protocol && p.server == old.server && p.port == old.port;
  });
  return byAddress == list.end() ? nullptr : &*byAddress;
}

GroupReplacement replaceGroup(const QList<Profile>& current, const QString& groupId, QList<Profile> fresh,
                              const QString& selectedId, const QString& activeProfileId) {
  const std::optional<Profile> prevSelected = memberOfGroup(current, selectedId, groupId);
  const std::optional<Profile> prevActive = memberOfGroup(current, activeProfileId, groupId);

  GroupReplacement result;
  result.selectedId = selectedId;
  result.activeProfileId = activeProfileId;
  const auto inOtherGroup = [&groupId](const Profile& profile) { return profile.groupId != groupId; };
  const qsizetype kept = std::count_if(current.cbegin(), current.cend(), inOtherGroup);
  if (kept == 0) {
    result.profiles = std::move(fresh);
  } else {
    result.profiles.reserve(kept + fresh.size());
    std::copy_if(current.cbegin(), current.cend(), std::back_inserter(result.profiles), inOtherGroup);
    result.profiles.append(std::move(fresh));
  }
  const auto added =
      std::span<const Profile>(result.profiles.constData(), result.profiles.size()).subspan(kept);

  if (result.selectedId.isEmpty() || findById(result.profiles, result.selectedId) == nullptr) {
    const Profile* successor = prevSelected ? successorOf(*prevSelected, added) : nullptr;
    if (successor == nullptr && !added.empty())
      successor = &added.front();
    result.selectedId = successor ? successor->id : QString();
  }

  if (!prevActive)
    return result;
  const Profile* cur = findById(result.profiles, prevActive->id);
  if (cur == nullptr)
    cur = successorOf(*prevActive, added);
  if (cur != nullptr && connectionKey(*cur) == connectionKey(*prevActive)) {
    if (cur->id != prevActive->id) {
      result.activeMovedFrom = prevActive->id;
      result.activeProfileId = cur->id;
    }
    return result;
  }
  result.reconnect = true;
  const Profile* selected = findById(result.profiles, result.selectedId);
  if (selected != nullptr && selected->name != prevActive->name)
    result.replacedActiveName = prevActive->name;
  return result;
}

}  // namespace davad
