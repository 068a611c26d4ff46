#include "ui/pages/subscriptionview.h"

#include <QStringList>
#include <QtNumeric>

#include <limits>

#include "model/util_numbers.h"

using namespace Qt::StringLiterals;

namespace davad::ui {

namespace {

// Counters come from providers and the store: their sum, and used × 1000,
// can pass the 64-bit range.
qint64 usedBytes(const Subscription& subscription) {
  qint64 used = 0;
  if (qAddOverflow(subscription.upload.value_or(0), subscription.download.value_or(0), &used))
    return std::numeric_limits<qint64>::max();
  return used;
}

int usedPerMille(qint64 used, qint64 total) {
  if (used <= 0)
    return 0;
  if (used >= total)
    return 1000;
  qint64 scaled = 0;
  if (!qMulOverflow(used, qint64(1000), &scaled))
    return static_cast<int>(scaled / total);
  return static_cast<int>(static_cast<double>(used) / static_cast<double>(total) * 1000.0);
}

}  // namespace

QString refreshedAgo(qint64 updatedAtMs, const QDateTime& now) {
  const qint64 age = now.toMSecsSinceEpoch() - updatedAtMs;
  if (age <= 89999)
    return u"только что"_s;
  if (age <= 3599999)
    return u"%1 мин назад"_s.arg(age / 60000);
  if (age <= 86399999)
    return u"%1 ч назад"_s.arg(age / 3600000);
  return QDateTime::fromMSecsSinceEpoch(updatedAtMs).toString(u"dd.MM.yyyy HH:mm"_s);
}

SubscriptionView subscriptionView(const Subscription& subscription, int subUpdateHours,
                                  const QDateTime& now) {
  SubscriptionView view;
  const qint64 used = usedBytes(subscription);
  const qint64 total = subscription.total.value_or(0);
  if (total < 1) {
    view.traffic = u"Трафик: %1 / ∞ — без ограничений"_s.arg(formatBytes(used));
  } else {
    view.barShown = true;
    view.barValue = usedPerMille(used, total);
    view.traffic = u"Трафик: %1 из %2"_s.arg(formatBytes(used), formatBytes(total));
  }

  if (subscription.expire && *subscription.expire > 0) {
    const QDateTime end = QDateTime::fromSecsSinceEpoch(*subscription.expire);
    if (end < now) {
      view.expiry = u"срок истёк"_s;
      view.expiryTone = SubscriptionView::Tone::Danger;
    } else {
      const qint64 days = now.daysTo(end);
      view.expiry = u"до %1 · %2 дн."_s.arg(end.toString(u"dd.MM.yyyy"_s)).arg(days);
      view.expiryTone = days <= 3 ? SubscriptionView::Tone::Warn : SubscriptionView::Tone::Muted;
    }
  }

  QStringList parts;
  if (subscription.lastError)
    parts << u"Ошибка обновления: "_s + *subscription.lastError;
  if (subscription.updatedAt)
    parts << u"Обновлено "_s + refreshedAgo(*subscription.updatedAt, now);
  const qint64 hours = subscription.updateInterval.value_or(subUpdateHours);
  if (hours > 0)
    parts << u"автообновление "_s + (hours == 1 ? u"каждый час"_s : u"каждые %1 ч"_s.arg(hours));
  view.status = parts.join(u" · "_s);
  view.statusError = subscription.lastError.has_value();
  return view;
}

}  // namespace davad::ui
