#pragma once

#include <QDateTime>
#include <QString>

#include "model/models.h"

// What the home page's subscription card says about a subscription, worked
// out from the record alone.
namespace davad::ui {

struct SubscriptionView {
  enum class Tone : int { Muted, Warn, Danger };

  bool barShown = false;  // false: no allowance
  int barValue = 0;       // 0 to 1000
  QString traffic;
  QString expiry;  // empty: nothing known, the label keeps its colour
  Tone expiryTone = Tone::Muted;
  QString status;
  bool statusError = false;
};

// "только что", "%1 мин назад", "%1 ч назад" or the date and time of the refresh.
QString refreshedAgo(qint64 updatedAtMs, const QDateTime& now);

// The card's texts for `subscription`; `subUpdateHours` is the global refresh
// interval that a subscription without its own follows.
SubscriptionView subscriptionView(const Subscription& subscription, int subUpdateHours, const QDateTime& now);

}  // namespace davad::ui
