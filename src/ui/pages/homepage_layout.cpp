#include "ui/pages/homepage.h"

#include <QBoxLayout>
#include <QPushButton>
#include <QResizeEvent>

#include "app/appcontroller.h"
#include "ui/pages/homepagestate.h"
#include "ui/pages/subscriptioncard.h"
#include "ui/widgets/card.h"
#include "ui/widgets/speedgraph.h"

namespace davad::ui {

void HomePage::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  applyLayout();
}

void HomePage::applyLayout() {
  const bool servers = !m_controller->profiles().isEmpty();
  m_rightColumn->setVisible(servers);
  const HomeGeometry geometry = homeGeometry(size(), servers);
  m_contentLayout->setContentsMargins(geometry.sideMargin, 4, geometry.sideMargin, 16);
  m_speedGraph->setFixedHeight(geometry.graphHeight);

  const int target = static_cast<int>(geometry.layout);
  if (target == m_layoutMode)
    return;
  m_layoutMode = target;
  const bool wideRow = geometry.layout == HomeLayout::WideTwoColumns;
  m_twoColumn = geometry.layout == HomeLayout::TwoColumns || wideRow;

  if (m_twoColumn) {
    m_bodyLayout->setDirection(QBoxLayout::LeftToRight);
    m_bodyLayout->setSpacing(24);
    m_leftColumn->setMinimumWidth(400);
    m_leftColumn->setMaximumWidth(440);
    m_bodyLayout->setAlignment(m_leftColumn, wideRow ? Qt::AlignVCenter : Qt::AlignTop);
    m_bodyLayout->setAlignment(m_rightColumn, wideRow ? Qt::AlignVCenter : Qt::Alignment());
  } else {
    m_bodyLayout->setDirection(QBoxLayout::TopToBottom);
    m_bodyLayout->setSpacing(10);
    m_leftColumn->setMinimumWidth(0);
    m_leftColumn->setMaximumWidth(QWIDGETSIZE_MAX);
    m_bodyLayout->setAlignment(m_leftColumn, Qt::Alignment());
    m_bodyLayout->setAlignment(m_rightColumn, Qt::Alignment());
  }

  m_lowerRow->setDirection(wideRow ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
  m_lowerRow->setSpacing(wideRow ? 14 : 10);
  m_lowerRow->setStretchFactor(m_subscriptionCard, wideRow ? 1 : 0);
  m_lowerRow->setAlignment(m_subscriptionCard, wideRow ? Qt::AlignTop : Qt::Alignment());

  placeAppsCard(m_twoColumn);
  refreshSubscription();
  update();
}

// Beside the connect button in two columns; above the subscription card otherwise.
void HomePage::placeAppsCard(bool inLeftColumn) {
  const bool inLeft = m_leftLayout->indexOf(m_appsCard) >= 0;
  if (inLeftColumn == inLeft)
    return;
  if (inLeftColumn) {
    m_lowerRow->removeWidget(m_appsCard);
    m_appsCard->setParent(m_leftColumn);
    m_leftLayout->insertWidget(m_leftLayout->indexOf(m_serviceButton) + 1, m_appsCard);
  } else {
    m_leftLayout->removeWidget(m_appsCard);
    m_appsCard->setParent(m_rightColumn);
    m_lowerRow->insertWidget(0, m_appsCard);
  }
  m_appsCard->show();
}

}  // namespace davad::ui
