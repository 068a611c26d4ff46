#pragma once

#include <QHash>
#include <QList>
#include <QString>

#include "model/models.h"

// The rows of the server list, worked out from the controller's lists alone.
namespace davad::ui {

// One row: a group header (id = subscription id or Profile::manualGroup) or a
// server (id = profile id).
struct ServerListRow {
  bool header = false;
  QString id;

  bool operator==(const ServerListRow&) const = default;
};

// The search text as the list compares it: trimmed and lower-cased.
QString serverFilterText(const QString& text);
// Whether the lower-cased name, address or summary contains the filter
// (already normalised; empty matches everything).
bool serverMatches(const Profile& profile, const QString& filter);
// Sort key of a server by its latency: measured milliseconds first, then the
// unmeasured (500000), then the unanswered (1000000).
int latencySortKey(const QHash<QString, int>& latency, const QString& profileId);

// Subscription groups in list order, then the own group; each a header and
// its matching servers in list order, or stably by latency. An empty
// subscription shows its header alone, but not under a filter; an empty own
// group shows nothing. Profiles of unknown groups are left out.
QList<ServerListRow> serverListRows(const QList<Profile>& profiles, const QList<Subscription>& subscriptions,
                                    const QHash<QString, int>& latency, const QString& filter,
                                    bool sortByLatency);

// The row of `after` that takes the place of row `current` of `before` when
// the list is rebuilt: the same row while it is listed; else the nearest of
// its old neighbours still listed, the one below first at equal distance;
// else the row at the old number, or the last one. -1 when `after` is empty.
int keptRow(const QList<ServerListRow>& before, int current, const QList<ServerListRow>& after);

}  // namespace davad::ui
