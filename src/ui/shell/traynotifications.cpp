#include "traynotifications_p.h"

#include <QDateTime>
#include <QTimer>

#include "app/appcontroller.h"
#include "model/models.h"
#include "model/textcut.h"
#include "trayhost.h"
#include "traytexts_p.h"
#include "ui/theme/uistate.h"
#include "update/updater.h"

using namespace Qt::StringLiterals;

namespace davad::ui {

namespace {

constexpr int kBalloonMs = 5000;
constexpr int kHintMs = 4000;
constexpr int kUpdateMs = 8000;
constexpr qsizetype kMessageChars = 200;
constexpr qint64 kExpiryNoticeSeconds = 73 * 3600;
constexpr qint64 kExpiredAfterSeconds = 3600;

const QString kProduct = u"Davad VPN"_s;

}  // namespace

ConnectionBalloon connectionBalloon(ConnStatus prev, bool prevReconnect, ConnStatus now, bool reconnectNow) {
  if (now == prev)
    return ConnectionBalloon::None;
  switch (now) {
    case ConnStatus::Connected:
      return prevReconnect ? ConnectionBalloon::Restored : ConnectionBalloon::Connected;
    case ConnStatus::Connecting:
      return prev == ConnStatus::Connected && reconnectNow ? ConnectionBalloon::Interrupted
                                                           : ConnectionBalloon::None;
    case ConnStatus::Error:
      return prevReconnect || prev == ConnStatus::Connected ? ConnectionBalloon::FailedDrop
                                                            : ConnectionBalloon::FailedFresh;
    case ConnStatus::Disconnected:
      return prev == ConnStatus::Connected || prev == ConnStatus::Disconnecting
                 ? ConnectionBalloon::Disconnected
                 : ConnectionBalloon::None;
    case ConnStatus::Disconnecting:
      break;
  }
  return ConnectionBalloon::None;
}

ExpiryBalloon expiryBalloon(qint64 secondsLeft) {
  if (secondsLeft >= kExpiryNoticeSeconds)
    return ExpiryBalloon::None;
  return secondsLeft <= -kExpiredAfterSeconds ? ExpiryBalloon::Expired : ExpiryBalloon::Expiring;
}

bool TrayHost::notificationsEnabled() const {
  return m_tray && uiState()->value(uikey::notifications, uikey::notificationsDefault).toBool();
}

void TrayHost::showBalloon(const QString& title, const QString& text, int msecs, bool isUpdate) {
  m_tray->showMessage(title, text, m_connectedIcon, msecs);
  m_lastWasUpdate = isUpdate;
}

void TrayHost::notify(const QString& title, const QString& text) {
  if (notificationsEnabled())
    showBalloon(title, text, kBalloonMs);
}

void TrayHost::showError(const QString& text) {
  if (notificationsEnabled())
    showBalloon(kProduct, cutText(text, kMessageChars), kBalloonMs);
}

void TrayHost::showTrayHint() {
  if (!m_tray || m_hintShown)
    return;
  m_hintShown = true;
  showBalloon(kProduct, u"Приложение работает в трее. Выход — в меню значка."_s, kHintMs);
}

void TrayHost::notifyConnection() {
  if (!m_tray)
    return;
  const auto prev = static_cast<ConnStatus>(m_lastStatus);
  const bool prevReconnect = m_lastReconnect;
  const ConnStatus now = m_controller->status();
  m_lastStatus = static_cast<int>(now);
  m_lastReconnect = m_controller->reconnectPending();

  const ConnectionBalloon balloon = connectionBalloon(prev, prevReconnect, now, m_lastReconnect);
  switch (balloon) {
    case ConnectionBalloon::None:
      break;
    case ConnectionBalloon::Connected:
    case ConnectionBalloon::Restored: {
      const QString title =
          balloon == ConnectionBalloon::Restored ? u"Подключение восстановлено"_s : u"VPN подключён"_s;
      const QString server = trayServerTitle(m_controller->profileById(m_controller->activeProfileId()));
      const QString scope =
          m_controller->activeMode() == connmode::tun ? u" · весь трафик"_s : u" · только браузер"_s;
      notify(title, server + scope);
      break;
    }
    case ConnectionBalloon::Interrupted:
      notify(u"VPN-соединение прервано"_s, u"Переподключаемся…"_s);
      break;
    case ConnectionBalloon::FailedFresh:
      notify(u"Не удалось подключиться"_s, cutText(m_controller->statusText(), kMessageChars));
      break;
    case ConnectionBalloon::FailedDrop:
      notify(u"VPN-соединение разорвано"_s, cutText(m_controller->statusText(), kMessageChars));
      break;
    case ConnectionBalloon::Disconnected:
      m_disconnectedTimer->start();
      break;
  }
}

void TrayHost::showDisconnectedLater() {
  if (m_controller->status() == ConnStatus::Disconnected)
    notify(u"VPN отключён"_s, u"Трафик идёт напрямую, без защиты"_s);
}

void TrayHost::notifyUpdate() {
  const std::optional<update::Release> release = m_controller->updater()->release();
  if (!release || !notificationsEnabled())
    return;
  platform::SettingsFile* state = uiState();
  if (state->value(uikey::updateNotified).toString() == release->version)
    return;
  if (!release->critical && state->value(uikey::updateDismissed).toString() == release->version)
    return;
  state->setValue(uikey::updateNotified, release->version);
  const QString text = release->critical
                           ? u"Важное обновление. Нажмите, чтобы открыть приложение и обновить его."_s
                           : u"Нажмите, чтобы открыть приложение и обновить его."_s;
  showBalloon(u"Доступна версия Davad VPN %1"_s.arg(release->version), text, kUpdateMs, true);
}

void TrayHost::notifyExpiry() {
  const QDateTime now = QDateTime::currentDateTime();
  const QString today = now.date().toString(Qt::ISODate);
  platform::SettingsFile* state = uiState();
  for (const Subscription& subscription : m_controller->subscriptions()) {
    if (!subscription.expire || *subscription.expire <= 0)
      continue;
    const qint64 left = *subscription.expire - now.toSecsSinceEpoch();
    const ExpiryBalloon balloon = expiryBalloon(left);
    if (balloon == ExpiryBalloon::None)
      continue;
    const QString key = uikey::expiryNotice(subscription.id);
    if (state->value(key).toString() == today)
      continue;
    state->setValue(key, today);
    if (!notificationsEnabled())
      continue;
    if (balloon == ExpiryBalloon::Expired) {
      showBalloon(u"Подписка закончилась"_s, u"«%1»: срок действия истёк"_s.arg(subscription.name),
                  kBalloonMs);
    } else {
      const QString until =
          QDateTime::fromSecsSinceEpoch(*subscription.expire).toString(u"dd.MM.yyyy HH:mm"_s);
      showBalloon(u"Подписка скоро закончится"_s, u"«%1»: до %2"_s.arg(subscription.name, until), kBalloonMs);
    }
  }
}

}  // namespace davad::ui
