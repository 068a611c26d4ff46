#include <QTimer>

#include "app/appcontroller.h"
#include "app/dnsrefusal.h"
#include "app/settingsdiff.h"
#include "model/textcut.h"
#include "platform/autostart.h"

namespace davad {

void AppController::updateSettings(const QJsonObject& patch) {
  const AppSettings updated = m_settings.patched(patch);
  const QStringList changed = changedSettingKeys(m_settings, updated);
  if (changed.isEmpty())
    return;

  // A DNS server the sanitiser refuses would stop every connection later,
  // far from the edit that caused it; the old value stays instead.
  if (changed.contains(QStringLiteral("dnsRemote")) || changed.contains(QStringLiteral("dnsDirect"))) {
    if (const auto refusal = dnsRefusal(updated, m_coresDir)) {
      Q_EMIT notice(QStringLiteral("DNS-сервер не сохранён: %1").arg(*refusal), true);
      return;
    }
  }

  m_settings = updated;
  if (changed.contains(QStringLiteral("proxyUser")) || changed.contains(QStringLiteral("proxyPass")))
    m_localAuthAuto = false;
  if (changed.contains(QStringLiteral("tunStack")))
    m_tunFallback = false;
  if (changed.contains(QStringLiteral("autoStart")))
    platform::setAutoStart(m_settings.autoStart);
  m_saveTimer->start();
  Q_EMIT settingsChanged();

  // Restarted once, 900 ms after the last of a burst of edits.
  if (changeNeedsRestart(changed, m_active.mode) &&
      (m_status == ConnStatus::Connecting || m_status == ConnStatus::Connected))
    m_restartTimer->start();
}

void AppController::dropRefusedDns() {
  // Written by an earlier version or by hand: left in place, it would stop
  // every connection. Each value is judged with the other at its default.
  const AppSettings defaults;
  const std::pair<QString AppSettings::*, QString AppSettings::*> fields[] = {
      {&AppSettings::dnsRemote, &AppSettings::dnsDirect}, {&AppSettings::dnsDirect, &AppSettings::dnsRemote}};
  for (const auto& [field, other] : fields) {
    if (m_settings.*field == defaults.*field)
      continue;
    AppSettings alone = m_settings;
    alone.*other = defaults.*other;
    const std::optional<QString> refusal = dnsRefusal(alone, m_coresDir);
    if (!refusal)
      continue;
    addLog(QStringLiteral("app"),
           QStringLiteral("Сохранённый DNS-сервер «%1» не принят: %2 — используется «%3»")
               .arg(cutText(m_settings.*field, 100), *refusal, defaults.*field));
    m_settings.*field = defaults.*field;
    m_saveTimer->start();
  }
}

}  // namespace davad
