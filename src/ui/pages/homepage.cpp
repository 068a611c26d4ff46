#include "ui/pages/homepage.h"

#include <QHBoxLayout>
#include <QJsonObject>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

#include "app/appcontroller.h"
#include "model/models.h"
#include "ui/pages/announcebanner.h"
#include "ui/pages/pageparts_p.h"
#include "ui/pages/subscriptioncard.h"
#include "ui/theme/colors.h"
#include "ui/update/updatebanner.h"
#include "ui/widgets/card.h"
#include "ui/widgets/connectbutton.h"
#include "ui/widgets/iconlabel.h"
#include "ui/widgets/pinggraph.h"
#include "ui/widgets/segmented.h"
#include "ui/widgets/speedgraph.h"

using namespace Qt::StringLiterals;

namespace davad::ui {

namespace {

const QString kServiceButtonSheet =
    u"QPushButton { background: rgba(255,200,87,22); border: 1px solid rgba(255,200,87,90); color: #ffc857; "
    u"border-radius: 10px; padding: 8px 10px; font-size: 12px; } "
    u"QPushButton:hover { background: rgba(255,200,87,40); }"_s;

QVBoxLayout* plainColumn(QWidget* widget, int spacing) {
  auto* layout = new QVBoxLayout(widget);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(spacing);
  return layout;
}

QPushButton* pageButton(const QString& text, const QString& role, QWidget* parent) {
  auto* button = new QPushButton(text, parent);
  button->setObjectName(role);
  button->setCursor(Qt::PointingHandCursor);
  return button;
}

// One statistic: a caption over a value; returns the value label.
QLabel* statTile(QHBoxLayout* row, const QString& caption, QWidget* parent) {
  auto* tile = new QWidget(parent);
  tile->setObjectName(u"tile"_s);
  tile->setAttribute(Qt::WA_StyledBackground);
  tile->setStyleSheet(u"QWidget#tile { background: %1; border-radius: 10px; }"_s.arg(theme::tint(10)));
  auto* column = new QVBoxLayout(tile);
  column->setContentsMargins(10, 7, 10, 8);
  column->setSpacing(1);
  column->addWidget(makeLabel(caption, 11, 400, theme::muted, tile));
  QLabel* value = makeLabel(u"—"_s, 14, 600, theme::text, tile);
  column->addWidget(value);
  row->addWidget(tile, 1);
  return value;
}

}  // namespace

HomePage::HomePage(AppController* controller, QWidget* parent)
    : QWidget(parent), m_controller(controller), m_tickTimer(new QTimer(this)) {
  m_tickTimer->setObjectName(u"homeTickTimer"_s);
  m_tickTimer->setInterval(1000);
  connect(m_tickTimer, &QTimer::timeout, this, &HomePage::refreshTimer);

  auto* pageLayout = new QVBoxLayout(this);
  pageLayout->setContentsMargins(0, 0, 0, 0);
  auto* scroll = new QScrollArea(this);
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll->viewport()->setAutoFillBackground(false);
  auto* content = new QWidget(scroll);
  content->setAttribute(Qt::WA_TranslucentBackground);
  m_contentLayout = new QVBoxLayout(content);
  m_contentLayout->setContentsMargins(18, 4, 18, 16);
  m_contentLayout->setSpacing(0);

  auto* body = new QWidget(content);
  m_bodyLayout = new QBoxLayout(QBoxLayout::TopToBottom, body);
  m_bodyLayout->setContentsMargins(0, 0, 0, 0);
  m_bodyLayout->setSpacing(10);
  m_leftColumn = new QWidget(body);
  m_leftColumn->setObjectName(u"leftColumn"_s);
  m_rightColumn = new QWidget(body);
  m_rightColumn->setObjectName(u"rightColumn"_s);
  m_bodyLayout->addWidget(m_leftColumn, 0);
  m_bodyLayout->addWidget(m_rightColumn, 1);
  m_contentLayout->addWidget(body, 1);
  scroll->setWidget(content);
  pageLayout->addWidget(scroll);

  buildLeftColumn(m_leftColumn);
  buildRightColumn(m_rightColumn);

  connect(m_controller, &AppController::connectionChanged, this, &HomePage::refresh);
  connect(m_controller, &AppController::profilesChanged, this, &HomePage::refresh);
  connect(m_controller, &AppController::subscriptionsChanged, this, &HomePage::refresh);
  connect(m_controller, &AppController::settingsChanged, this, &HomePage::refresh);
  connect(m_controller, &AppController::serviceChanged, this, &HomePage::refresh);
  connect(m_controller, &AppController::latencyChanged, this, [this](const QString& id) {
    if (id == m_controller->selectedId())
      refresh();
  });
  connect(m_controller, &AppController::activeLatencyChanged, this, &HomePage::onActiveLatency);
  connect(m_controller, &AppController::traffic, this, &HomePage::onTraffic);
  refresh();
  applyLayout();
}

void HomePage::buildLeftColumn(QWidget* column) {
  m_leftLayout = plainColumn(column, 10);
  m_updateBanner = new UpdateBanner(m_controller->updater(), m_controller->installer(), column);
  m_leftLayout->addWidget(m_updateBanner);
  m_announceBanner = new AnnounceBanner(column);
  connect(m_announceBanner, &AnnounceBanner::closeRequested, this, &HomePage::dismissAnnouncement);
  m_leftLayout->addWidget(m_announceBanner);
  m_leftLayout->addSpacing(6);

  m_connectButton = new ConnectButton(column);
  connect(m_connectButton, &ConnectButton::clicked, m_controller, &AppController::toggleConnection);
  m_leftLayout->addWidget(m_connectButton, 0, Qt::AlignHCenter);
  m_statusTitle = makeLabel(QString(), 22, 600, theme::text, column);
  m_statusTitle->setObjectName(u"statusTitle"_s);
  m_statusTitle->setAlignment(Qt::AlignCenter);
  m_leftLayout->addWidget(m_statusTitle);
  m_statusDetail = makeFitLabel(QString(), FitLabel::Fit::Wrap, 13, 400, theme::muted, column);
  m_statusDetail->setObjectName(u"statusDetail"_s);
  m_statusDetail->setAlignment(Qt::AlignCenter);
  m_statusDetail->setMinimumHeight(34);
  m_leftLayout->addWidget(m_statusDetail);
  m_leftLayout->addSpacing(4);

  m_serverCard = buildServerCard();
  m_leftLayout->addWidget(m_serverCard);
  m_emptyCard = buildEmptyCard();
  m_leftLayout->addWidget(m_emptyCard);

  m_mode = new Segmented({u"Весь трафик"_s, u"Только браузер (прокси)"_s}, column);
  m_mode->setToolTip(
      u"«Весь трафик» — через VPN идут все программы.\n"
      u"«Прокси» — только программы, которые используют системный прокси (браузеры)."_s);
  connect(m_mode, &Segmented::changed, this, [this](int index) {
    m_controller->updateSettings(QJsonObject{{u"mode"_s, index == 0 ? connmode::tun : connmode::proxy}});
  });
  m_leftLayout->addWidget(m_mode);

  m_serviceButton = pageButton(u"Для режима «Весь трафик» нужна служба — установить"_s, QString(), column);
  m_serviceButton->setObjectName(u"serviceButton"_s);
  m_serviceButton->setStyleSheet(kServiceButtonSheet);
  connect(m_serviceButton, &QPushButton::clicked, m_controller, &AppController::installService);
  m_leftLayout->addWidget(m_serviceButton);
  m_leftLayout->addStretch();
}

Card* HomePage::buildServerCard() {
  auto* card = new Card(m_leftColumn, true);
  card->setAccessibleName(u"Выбрать сервер"_s);
  auto* row = new QHBoxLayout(card);
  row->setContentsMargins(14, 12, 10, 12);
  row->setSpacing(12);
  m_flag = new QLabel(card);
  m_flag->setFixedSize(40, 30);
  row->addWidget(m_flag);
  auto* names = new QVBoxLayout;
  names->setSpacing(2);
  m_serverName = makeFitLabel(QString(), FitLabel::Fit::Elide, 15, 600, theme::text, card);
  m_serverSubtitle = makeFitLabel(QString(), FitLabel::Fit::Elide, 12, 400, theme::muted, card);
  names->addWidget(m_serverName);
  names->addWidget(m_serverSubtitle);
  row->addLayout(names, 1);
  m_serverLatency = makeLabel(QString(), 12, 600, theme::muted, card);
  row->addWidget(m_serverLatency);
  row->addWidget(new IconLabel(u"chevron"_s, 18, theme::muted, card));
  connect(card, &Card::clicked, this, &HomePage::openServers);
  return card;
}

Card* HomePage::buildEmptyCard() {
  auto* card = new Card(m_leftColumn);
  auto* column = new QVBoxLayout(card);
  column->setContentsMargins(16, 16, 16, 16);
  column->setSpacing(10);
  column->addWidget(makeLabel(u"Добавьте подписку"_s, 16, 600, theme::text, card));
  QLabel* note = makeLabel(
      u"Скопируйте ссылку из личного кабинета или бота и нажмите кнопку — серверы появятся "
      u"автоматически."_s,
      13, 400, theme::muted, card);
  note->setWordWrap(true);
  column->addWidget(note);
  QPushButton* paste = pageButton(u"Вставить из буфера обмена"_s, u"primary"_s, card);
  paste->setMinimumHeight(40);
  connect(paste, &QPushButton::clicked, this, &HomePage::addRequested);
  column->addWidget(paste);
  QPushButton* manual = pageButton(u"Ввести ссылку вручную"_s, u"ghost"_s, card);
  connect(manual, &QPushButton::clicked, this, &HomePage::manualAddRequested);
  column->addWidget(manual);
  return card;
}

void HomePage::buildRightColumn(QWidget* column) {
  QVBoxLayout* layout = plainColumn(column, 10);
  layout->addWidget(buildSpeedCard());
  m_lowerRow = new QBoxLayout(QBoxLayout::TopToBottom);
  m_lowerRow->setContentsMargins(0, 0, 0, 0);
  m_lowerRow->setSpacing(10);
  m_appsCard = buildAppsCard();
  m_lowerRow->addWidget(m_appsCard);
  m_subscriptionCard = new SubscriptionCard(column);
  connect(m_subscriptionCard, &SubscriptionCard::refreshRequested, m_controller,
          &AppController::updateSubscription);
  m_lowerRow->addWidget(m_subscriptionCard);
  layout->addLayout(m_lowerRow);
  layout->addStretch();
}

Card* HomePage::buildSpeedCard() {
  auto* card = new Card(m_rightColumn);
  auto* column = new QVBoxLayout(card);
  column->setContentsMargins(14, 12, 14, 12);
  column->setSpacing(9);

  auto* header = new QHBoxLayout;
  header->setSpacing(8);
  header->addWidget(new IconLabel(u"down"_s, 16, theme::green, card));
  m_downRate = makeLabel(u"0 Б/с"_s, 15, 600, theme::text, card);
  m_downRate->setMinimumWidth(92);
  header->addWidget(m_downRate);
  header->addSpacing(4);
  header->addWidget(new IconLabel(u"up"_s, 16, theme::blue, card));
  m_upRate = makeLabel(u"0 Б/с"_s, 15, 600, theme::text, card);
  m_upRate->setMinimumWidth(92);
  header->addWidget(m_upRate);
  header->addStretch();
  m_sessionTotal = makeLabel(QString(), 12, 400, theme::muted, card);
  header->addWidget(m_sessionTotal);
  column->addLayout(header);

  m_speedGraph = new SpeedGraph(card);
  column->addWidget(m_speedGraph);

  auto* tiles = new QHBoxLayout;
  tiles->setSpacing(8);
  m_downloaded = statTile(tiles, u"Загружено"_s, card);
  m_uploaded = statTile(tiles, u"Отдано"_s, card);
  m_peak = statTile(tiles, u"Пик"_s, card);
  m_ping = statTile(tiles, u"Пинг"_s, card);
  column->addLayout(tiles);

  m_latencyPanel = new QWidget(card);
  m_latencyPanel->setObjectName(u"latencyPanel"_s);
  QVBoxLayout* panel = plainColumn(m_latencyPanel, 10);
  QLabel* caption = makeLabel(u"Задержка"_s, 11, 400, theme::muted, m_latencyPanel);
  caption->setToolTip(u"Время запроса через сервер. Измеряется каждые 10 секунд, пока окно открыто."_s);
  panel->addWidget(caption);
  m_pingGraph = new PingGraph(m_latencyPanel);
  panel->addWidget(m_pingGraph, 1);
  column->addWidget(m_latencyPanel);
  return card;
}

Card* HomePage::buildAppsCard() {
  auto* card = new Card(m_rightColumn, true);
  card->setAccessibleName(u"Маршрутизация по приложениям"_s);
  auto* row = new QHBoxLayout(card);
  row->setContentsMargins(14, 11, 10, 11);
  row->setSpacing(12);
  row->addWidget(new IconLabel(u"apps"_s, 20, theme::green, card));
  auto* texts = new QVBoxLayout;
  texts->setSpacing(1);
  texts->addWidget(makeLabel(u"Приложения"_s, 13, 600, theme::text, card));
  m_appsSummary = makeLabel(QString(), 12, 400, theme::muted, card);
  texts->addWidget(m_appsSummary);
  row->addLayout(texts, 1);
  row->addWidget(new IconLabel(u"chevron"_s, 18, theme::muted, card));
  connect(card, &Card::clicked, this, &HomePage::openApps);
  return card;
}

}  // namespace davad::ui
