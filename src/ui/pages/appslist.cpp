#include "ui/pages/appslist.h"

#include "model/models.h"
#include "model/textcut.h"

namespace davad::ui {

QString appsSummary(const QString& appMode, int count) {
  if (count > 0 && appMode == appmode::include)
    return QStringLiteral("Через VPN только выбранные: %1").arg(count);
  if (count > 0 && appMode == appmode::exclude)
    return QStringLiteral("Мимо VPN: %1").arg(count);
  return QStringLiteral("Все приложения через VPN");
}

QStringList withApps(QStringList apps, const QStringList& names) {
  for (const QString& name : names) {
    // Trimmed before the comparison, so " app.exe " cannot slip in as a second copy.
    const QString trimmed = name.trimmed();
    if (!trimmed.isEmpty() && !apps.contains(trimmed, Qt::CaseInsensitive))
      apps.append(trimmed);
  }
  return apps;
}

QStringList withoutApp(QStringList apps, const QString& name) {
  apps.removeAll(name);
  return apps;
}

QList<AppChoice> appChoices(const QList<platform::AppEntry>& running, const QStringList& apps) {
  QList<AppChoice> choices;
  for (const platform::AppEntry& entry : running) {
    if (apps.contains(entry.exeName, Qt::CaseInsensitive))
      continue;
    QString text = entry.exeName;
    if (!entry.title.isEmpty())
      text += QStringLiteral(" — ") + cutText(entry.title, 40);
    choices.append({entry.exeName, entry.path, text});
  }
  return choices;
}

}  // namespace davad::ui
