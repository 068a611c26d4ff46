#include "ui/pages/serverlistrows.h"

#include <algorithm>
#include <utility>

namespace davad::ui {

namespace {

constexpr int unmeasuredKey = 500000;
constexpr int unansweredKey = 1000000;

}  // namespace

QString serverFilterText(const QString& text) {
  return text.trimmed().toLower();
}

bool serverMatches(const Profile& profile, const QString& filter) {
  if (filter.isEmpty())
    return true;
  return profile.name.toLower().contains(filter) || profile.server.toLower().contains(filter) ||
         profile.summary().toLower().contains(filter);
}

int latencySortKey(const QHash<QString, int>& latency, const QString& profileId) {
  const auto it = latency.constFind(profileId);
  if (it == latency.cend())
    return unmeasuredKey;
  if (*it >= 0)
    return *it;
  return *it == latency::failed ? unansweredKey : unmeasuredKey;
}

QList<ServerListRow> serverListRows(const QList<Profile>& profiles, const QList<Subscription>& subscriptions,
                                    const QHash<QString, int>& latency, const QString& filter,
                                    bool sortByLatency) {
  // One pass sorts the profiles into their groups, keeping list order.
  QHash<QString, QList<const Profile*>> byGroup;
  byGroup.reserve(subscriptions.size() + 1);
  for (const Subscription& s : subscriptions)
    byGroup.insert(s.id, {});
  byGroup.insert(Profile::manualGroup, {});
  for (const Profile& p : profiles) {
    const auto group = byGroup.find(p.groupId);
    if (group != byGroup.end())
      group->append(&p);
  }

  QList<ServerListRow> rows;
  rows.reserve(profiles.size() + subscriptions.size() + 1);
  auto addGroup = [&](const QString& groupId, bool ownGroup) {
    QList<std::pair<int, const Profile*>> collected;
    for (const Profile* p : std::as_const(byGroup[groupId]))
      if (serverMatches(*p, filter))
        collected.append({sortByLatency ? latencySortKey(latency, p->id) : 0, p});
    if (collected.isEmpty() && (ownGroup || !filter.isEmpty()))
      return;
    if (sortByLatency)
      std::stable_sort(collected.begin(), collected.end(),
                       [](const auto& a, const auto& b) { return a.first < b.first; });
    rows.append({true, groupId});
    for (const auto& entry : std::as_const(collected))
      rows.append({false, entry.second->id});
  };
  for (const Subscription& s : subscriptions)
    addGroup(s.id, false);
  addGroup(Profile::manualGroup, true);
  return rows;
}

int keptRow(const QList<ServerListRow>& before, int current, const QList<ServerListRow>& after) {
  if (after.isEmpty())
    return -1;
  // Apart by kind: a header's id names a group, a server row's a profile.
  QHash<QString, int> headerRows;
  QHash<QString, int> serverRows;
  for (qsizetype i = 0; i < after.size(); ++i)
    (after.at(i).header ? headerRows : serverRows).insert(after.at(i).id, static_cast<int>(i));
  const auto rowNow = [&](qsizetype old) {
    if (old < 0 || old >= before.size())
      return -1;
    const ServerListRow& row = before.at(old);
    return (row.header ? headerRows : serverRows).value(row.id, -1);
  };
  for (qsizetype distance = 0; distance < before.size(); ++distance) {
    for (const qsizetype old : {current + distance, current - distance}) {
      const int now = rowNow(old);
      if (now >= 0)
        return now;
    }
  }
  return std::clamp(current, 0, static_cast<int>(after.size()) - 1);
}

}  // namespace davad::ui
