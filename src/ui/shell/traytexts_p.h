#pragma once

#include <QHash>
#include <QList>
#include <QString>

#include "app/connstatus.h"

namespace davad {
struct Profile;
}

namespace davad::ui {

// A server's title in the tray: the name without its leading flag (the whole
// name when nothing else is left), white space simplified, at most 60 characters.
QString trayServerTitle(const Profile* profile);

// The icon's tooltip. `title` is the active server's title and `uptimeSeconds`
// the time since connecting; both matter only while Connected.
QString trayToolTip(ConnStatus status, bool reconnectPending, const QString& title, qint64 downRate,
                    qint64 upRate, qint64 uptimeSeconds);

struct TrayServerEntry {
  QString id;
  QString text;  // ready for a menu action: "&" doubled
  bool checked = false;
};

// The entries of the server menu: the selected server first, then the
// measured ones from the fastest, then the rest in list order; at most 10.
QList<TrayServerEntry> trayServerEntries(const QList<Profile>& profiles, const QString& selectedId,
                                         const QHash<QString, int>& latency);

}  // namespace davad::ui
