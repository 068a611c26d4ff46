#include "ui/pages/subscriptioncard.h"

#include <QDesktopServices>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

#include "model/textcut.h"
#include "ui/pages/pageparts_p.h"
#include "ui/pages/subscriptionview.h"
#include "ui/theme/colors.h"

using namespace Qt::StringLiterals;

namespace davad::ui {

namespace {

constexpr int kAnnounceMaxChars = 2000;

QPushButton* ghostButton(const QString& text, QWidget* parent) {
  auto* button = new QPushButton(text, parent);
  button->setObjectName(u"ghost"_s);
  button->setCursor(Qt::PointingHandCursor);
  return button;
}

void setColour(QLabel* label, const QColor& colour) {
  label->setStyleSheet(u"color: %1;"_s.arg(colour.name()));
}

void openUrlOf(const QPushButton* button) {
  const QString url = button->property("url").toString();
  if (!url.isEmpty())
    QDesktopServices::openUrl(QUrl(url, QUrl::TolerantMode));
}

}  // namespace

SubscriptionCard::SubscriptionCard(QWidget* parent) : Card(parent) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(14, 12, 14, 12);
  column->setSpacing(7);

  auto* head = new QHBoxLayout;
  m_title = makeFitLabel(QString(), FitLabel::Fit::Elide, 14, 600, theme::text, this);
  m_expiry = makeLabel(QString(), 12, 400, theme::muted, this);
  head->addWidget(m_title, 1);
  head->addWidget(m_expiry);
  column->addLayout(head);

  m_bar = new QProgressBar(this);
  m_bar->setTextVisible(false);
  m_bar->setFixedHeight(6);
  m_bar->setRange(0, 1000);
  m_bar->setStyleSheet(
      u"QProgressBar { background: %1; border: none; border-radius: 3px; }"
      u"QProgressBar::chunk { background: %2; border-radius: 3px; }"_s.arg(theme::raised.name(),
                                                                           theme::green.name()));
  column->addWidget(m_bar);

  m_traffic = makeLabel(QString(), 12, 400, theme::muted, this);
  column->addWidget(m_traffic);
  m_status = makeFitLabel(QString(), FitLabel::Fit::Wrap, 11, 400, theme::faint, this);
  column->addWidget(m_status);

  m_announce = makeFitLabel(QString(), FitLabel::Fit::Wrap, 12, 400, theme::text, this);
  m_announce->setObjectName(u"announce"_s);
  m_announce->setTextInteractionFlags(Qt::TextSelectableByMouse);
  m_announce->setStyleSheet(
      u"QLabel#announce { background: %2; border-radius: 10px; padding: 9px 11px; color: %1; }"_s.arg(
          theme::text.name(), theme::tint(10)));
  column->addWidget(m_announce);

  auto* buttons = new QHBoxLayout;
  buttons->setSpacing(8);
  m_cabinet = ghostButton(u"Личный кабинет"_s, this);
  m_support = ghostButton(u"Поддержка"_s, this);
  m_refresh = ghostButton(u"Обновить"_s, this);
  buttons->addWidget(m_cabinet);
  buttons->addWidget(m_support);
  buttons->addStretch();
  buttons->addWidget(m_refresh);
  column->addLayout(buttons);

  connect(m_cabinet, &QPushButton::clicked, this, [this] { openUrlOf(m_cabinet); });
  connect(m_support, &QPushButton::clicked, this, [this] { openUrlOf(m_support); });
  connect(m_refresh, &QPushButton::clicked, this, [this] {
    const QString id = m_refresh->property("sub").toString();
    if (!id.isEmpty())
      Q_EMIT refreshRequested(id);
  });
}

void SubscriptionCard::setSubscription(const Subscription& subscription, int subUpdateHours,
                                       const QString& announcement, const QDateTime& now) {
  const SubscriptionView view = subscriptionView(subscription, subUpdateHours, now);

  m_title->setFullText(subscription.name);

  m_bar->setVisible(view.barShown);
  if (view.barShown)
    m_bar->setValue(view.barValue);
  m_traffic->setText(view.traffic);

  m_expiry->setText(view.expiry);
  if (!view.expiry.isEmpty()) {
    const QColor tones[] = {theme::muted, theme::warn, theme::danger};
    setColour(m_expiry, tones[static_cast<int>(view.expiryTone)]);
  }

  m_status->setFullText(view.status);
  setColour(m_status, view.statusError ? theme::danger : theme::faint);

  m_announce->setVisible(!announcement.isEmpty());
  m_announce->setFullText(cutText(announcement, kAnnounceMaxChars));

  m_cabinet->setVisible(subscription.webPageUrl.has_value());
  m_cabinet->setProperty("url", subscription.webPageUrl.value_or(QString()));
  m_support->setVisible(subscription.supportUrl.has_value());
  m_support->setProperty("url", subscription.supportUrl.value_or(QString()));
  m_refresh->setProperty("sub", subscription.id);
}

}  // namespace davad::ui
