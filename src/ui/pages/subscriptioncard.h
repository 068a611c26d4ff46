#pragma once

#include <QDateTime>

#include "model/models.h"
#include "ui/widgets/card.h"

class QLabel;
class QProgressBar;
class QPushButton;

namespace davad::ui {

class FitLabel;

// The home page's card about one subscription: name, traffic against the
// allowance, expiry, refresh status, the provider's announcement when the
// banner does not show it, and the provider's links.
class SubscriptionCard : public Card {
  Q_OBJECT

 public:
  explicit SubscriptionCard(QWidget* parent = nullptr);

  // `announcement` is shown inside the card; empty hides it.
  void setSubscription(const Subscription& subscription, int subUpdateHours, const QString& announcement,
                       const QDateTime& now = QDateTime::currentDateTime());

 Q_SIGNALS:
  // "Обновить" with the id of the subscription shown.
  void refreshRequested(const QString& id);

 private:
  FitLabel* m_title;
  QLabel* m_expiry;
  QProgressBar* m_bar;
  QLabel* m_traffic;
  FitLabel* m_status;
  FitLabel* m_announce;
  QPushButton* m_cabinet;
  QPushButton* m_support;
  QPushButton* m_refresh;
};

}  // namespace davad::ui
