#include <QUrl>

#include <algorithm>

#include "app/appcontroller.h"
#include "app/inlineimport.h"
#include "import/classify.h"
#include "import/links.h"
#include "model/textcut.h"
#include "model/util_base64.h"
#include "model/util_ids.h"
#include "model/util_numbers.h"

namespace davad {

namespace {

const QString kFirstServersOnly =
    QStringLiteral("Добавлены только первые %1 серверов из %2").arg(groupedCount(Subscription::maxServers));

// A share link, a configuration or list in JSON, or such text in base64.
bool mayHoldServers(const QString& item) {
  return looksLikeShareLink(item) || item.startsWith(QLatin1Char('{')) || item.startsWith(QLatin1Char('[')) ||
         tryB64(item).has_value();
}

}  // namespace

void AppController::importText(const QString& text) {
  const ImportParts parts = classifyImport(text);
  qsizetype added = 0;
  qsizetype skipped = 0;
  qsizetype dropped = 0;
  int fetched = 0;
  bool httpSeen = false;
  QStringList errors;

  if (!parts.items.isEmpty()) {
    InlineImport inlined = importInline(m_profiles, parts.items);
    errors = std::move(inlined.errors);
    // Text that holds no link at all is told so, not by the parser's verdict on its lines.
    if (inlined.added.isEmpty() && inlined.skipped == 0 &&
        std::none_of(parts.items.cbegin(), parts.items.cend(), mayHoldServers))
      errors.clear();
    skipped = inlined.skipped;
    dropped = inlined.dropped;
    added = inlined.added.size();
    for (Profile& profile : inlined.added) {
      if (m_selectedId.isEmpty())
        m_selectedId = profile.id;
      m_profiles.append(std::move(profile));
    }
    m_profileIndexValid = false;
  }

  for (const QString& url : parts.urls) {
    if (!isValidSubscriptionUrl(url)) {
      errors.append(QStringLiteral("Некорректный адрес подписки"));
      continue;
    }
    httpSeen = httpSeen || url.startsWith(QLatin1String("http://"), Qt::CaseInsensitive);
    const auto known = std::find_if(m_subscriptions.crbegin(), m_subscriptions.crend(),
                                    [&url](const Subscription& s) { return s.url == url; });
    QString id;
    if (known != m_subscriptions.crend()) {
      id = known->id;
    } else {
      Subscription subscription;
      subscription.id = randomId(8);
      subscription.url = url;
      subscription.name = QUrl(url).host(QUrl::FullyDecoded);
      id = subscription.id;
      m_subscriptions.append(subscription);
      Q_EMIT subscriptionsChanged();
    }
    fetchSubscription(id, true);
    ++fetched;
  }

  if (added > 0) {
    scheduleSave();
    Q_EMIT profilesChanged();
    if (dropped > 0) {
      addLog(QStringLiteral("app"), QStringLiteral("Вставка: новых серверов — %1, добавлены первые %2")
                                        .arg(added + dropped)
                                        .arg(Subscription::maxServers));
      Q_EMIT notice(kFirstServersOnly.arg(added + dropped), false);
    } else {
      Q_EMIT notice(QStringLiteral("Добавлено серверов: %1").arg(added), false);
    }
  } else if (fetched > 0) {
    scheduleSave();
    if (httpSeen)
      Q_EMIT notice(QStringLiteral("Подписка по http: ссылка передаётся без шифрования, идентификатор "
                                   "устройства не отправляется"),
                    true);
    else
      Q_EMIT notice(QStringLiteral("Загружаем подписку…"), false);
  } else if (skipped > 0) {
    Q_EMIT notice(QStringLiteral("Эти серверы уже добавлены"), false);
  } else if (!errors.isEmpty()) {
    Q_EMIT notice(errors.first(), true);
  } else {
    Q_EMIT notice(QStringLiteral("Не найдено ни ссылок, ни подписок"), true);
  }
}

void AppController::renameSubscription(const QString& id, const QString& name) {
  const QString trimmed = name.trimmed();
  Subscription* subscription = subscriptionRef(id);
  if (!subscription || trimmed.isEmpty())
    return;
  subscription->name = cutText(trimmed, Subscription::maxNameChars);
  subscription->customName = true;
  scheduleSave();
  Q_EMIT subscriptionsChanged();
}

void AppController::removeProfile(const QString& id) {
  if (!profileById(id))
    return;
  if (m_active.profileId == id)
    disconnectNow();
  const auto found = std::find_if(m_profiles.cbegin(), m_profiles.cend(),
                                  [&id](const Profile& profile) { return profile.id == id; });
  if (found == m_profiles.cend())
    return;
  m_profiles.removeAt(std::distance(m_profiles.cbegin(), found));
  m_profileIndexValid = false;
  m_latency.remove(id);
  if (m_selectedId == id)
    m_selectedId = m_profiles.isEmpty() ? QString() : m_profiles.first().id;
  scheduleSave();
  Q_EMIT profilesChanged();
}

void AppController::removeSubscription(const QString& id) {
  if (!subscriptionById(id))
    return;
  const Profile* active = m_active.profileId.isEmpty() ? nullptr : profileById(m_active.profileId);
  if (active && active->groupId == id)
    disconnectNow();
  m_subscriptions.removeIf([&id](const Subscription& subscription) { return subscription.id == id; });
  QStringList removed;
  m_profiles.removeIf([&id, &removed](const Profile& profile) {
    if (profile.groupId != id)
      return false;
    removed.append(profile.id);
    return true;
  });
  m_profileIndexValid = false;
  for (const QString& gone : std::as_const(removed)) {
    if (!profileById(gone))
      m_latency.remove(gone);
  }
  if (!profileById(m_selectedId))
    m_selectedId = m_profiles.isEmpty() ? QString() : m_profiles.first().id;
  scheduleSave();
  Q_EMIT subscriptionsChanged();
  Q_EMIT profilesChanged();
}

}  // namespace davad
