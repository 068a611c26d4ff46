#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include "platform/runningapps.h"

// The per-application list's rules, apart from the page that edits it.
namespace davad::ui {

// The one-line text of the per-application setting, for the home and
// settings pages.
QString appsSummary(const QString& appMode, int count);

// The list with the names appended, each trimmed first; blank names and names
// already listed in any letter case (also earlier in `names`) are skipped.
// Listed names keep the case in which they were first added.
QStringList withApps(QStringList apps, const QStringList& names);
// The list without the entries equal to `name` in exactly its case.
QStringList withoutApp(QStringList apps, const QString& name);

// A running program the picker offers: its name and the line it shows.
struct AppChoice {
  QString exeName;
  QString path;
  QString text;  // the name, then " — " and the first 40 characters of the window title
};

// The running programs not yet listed (in any letter case), in the given order.
QList<AppChoice> appChoices(const QList<platform::AppEntry>& running, const QStringList& apps);

}  // namespace davad::ui
