#include "ui/pages/homepage.h"

#include <QDateTime>
#include <QLabel>
#include <QPaintEvent>
#include <QPainter>
#include <QPushButton>
#include <QRadialGradient>
#include <QTimer>

#include "app/appcontroller.h"
#include "model/models.h"
#include "model/util_numbers.h"
#include "ui/pages/appslist.h"
#include "ui/pages/homepagestate.h"
#include "ui/pages/serverdelegate.h"
#include "ui/theme/colors.h"
#include "ui/widgets/card.h"
#include "ui/widgets/connectbutton.h"
#include "ui/widgets/country.h"
#include "ui/widgets/fitlabel.h"
#include "ui/widgets/latency.h"
#include "ui/widgets/pinggraph.h"
#include "ui/widgets/segmented.h"
#include "ui/widgets/speedgraph.h"
#include "ui/widgets/visibility.h"

using namespace Qt::StringLiterals;

namespace davad::ui {

namespace {

void setColour(QLabel* label, const QColor& colour) {
  label->setStyleSheet(u"color: %1;"_s.arg(colour.name()));
}

QString rate(qint64 bytesPerSecond) {
  return formatBytes(static_cast<double>(bytesPerSecond)) + u"/с"_s;
}

}  // namespace

QString HomePage::modeWord() const {
  return m_controller->activeMode() == connmode::tun ? u"весь трафик"_s : u"только браузер"_s;
}

void HomePage::refresh() {
  m_connectButton->setStatus(m_controller->status());
  refreshStatus();
  const ConnStatus status = m_controller->status();
  setShown(m_latencyPanel, status == ConnStatus::Connected);
  m_connectButton->setAccessibleDescription(m_statusTitle->text() + u". "_s + m_statusDetail->fullText());
  if (status == ConnStatus::Connecting || status == ConnStatus::Connected)
    m_tickTimer->start();
  else
    m_tickTimer->stop();
  if (status != ConnStatus::Connected)
    resetLiveStats();
  update();
  refreshServer();
  m_mode->setCurrent(m_controller->settings().mode == connmode::tun ? 0 : 1);
  refreshService();
  const AppSettings& settings = m_controller->settings();
  m_appsSummary->setText(settings.mode == connmode::tun
                             ? appsSummary(settings.appMode, static_cast<int>(settings.apps.size()))
                             : u"Доступно в режиме «Весь трафик»"_s);
  refreshSubscription();
  applyLayout();
}

void HomePage::refreshStatus() {
  QString title;
  QColor titleColour = theme::text;
  QString detail;
  QColor detailColour = theme::muted;
  switch (m_controller->status()) {
    case ConnStatus::Disconnected:
      title = u"Не подключено"_s;
      detail = m_controller->profiles().isEmpty() ? u"Добавьте подписку, чтобы начать"_s
                                                  : u"Нажмите на кнопку, чтобы подключиться"_s;
      break;
    case ConnStatus::Connecting:
      title = m_controller->reconnectPending() ? u"Переподключение…"_s : u"Подключение…"_s;
      detail = u"%1 · %2"_s.arg(m_controller->activeCore(), modeWord());
      break;
    case ConnStatus::Connected:
      title = m_controller->activeMode() == connmode::tun ? u"Защищено"_s : u"Подключено"_s;
      titleColour = theme::green;
      break;
    case ConnStatus::Disconnecting:
      title = u"Отключение…"_s;
      break;
    case ConnStatus::Error:
      title = u"Не удалось подключиться"_s;
      detail = m_controller->statusText();
      detailColour = theme::danger;
      break;
  }
  m_statusTitle->setText(title);
  setColour(m_statusTitle, titleColour);
  m_statusDetail->setFullText(detail);
  setColour(m_statusDetail, detailColour);
  refreshTimer();
}

void HomePage::refreshTimer() {
  const ConnStatus status = m_controller->status();
  if (!isVisible())
    return;
  if (status == ConnStatus::Connected) {
    const qint64 seconds = m_controller->connectedSince().secsTo(QDateTime::currentDateTime());
    m_statusDetail->setFullText(
        u"%1 · %2 · %3"_s.arg(elapsedText(seconds), m_controller->activeCore(), modeWord()));
  } else if (status == ConnStatus::Connecting) {
    const QString detail = pendingDetail(m_controller->pendingText(), m_controller->reconnectPending(),
                                         m_controller->statusText());
    if (!detail.isEmpty())
      m_statusDetail->setFullText(detail);
  }
}

void HomePage::resetLiveStats() {
  m_speedGraph->reset();
  m_pingGraph->reset();
  m_peakDown = 0;
  for (QLabel* value : {m_downloaded, m_uploaded, m_peak, m_ping})
    value->setText(u"—"_s);
  setColour(m_ping, theme::text);
}

void HomePage::refreshServer() {
  const Profile* profile = m_controller->profileById(m_controller->selectedId());
  setShown(m_serverCard, profile != nullptr);
  setShown(m_emptyCard, m_controller->profiles().isEmpty());
  if (!profile)
    return;

  const qreal dpr = devicePixelRatioF();
  QPixmap flag(QSize(40, 30) * dpr);
  flag.setDevicePixelRatio(dpr);
  flag.fill(Qt::transparent);
  {
    QPainter p(&flag);
    p.setRenderHint(QPainter::Antialiasing);
    paintCountry(&p, QRectF(0, 0, 40, 30), profile->name, true, dpr);
  }
  m_flag->setPixmap(flag);

  QString rest;
  countryCode(profile->name, &rest);
  const QString name = rest.isEmpty() ? profile->name : rest;
  m_serverName->setFullText(name);
  m_serverSubtitle->setFullText(serverSubtitle(*profile));
  const int ms = m_controller->latency().value(profile->id, latency::none);
  m_serverLatency->setText(latencyText(ms));
  setColour(m_serverLatency, latencyColor(ms));
}

void HomePage::refreshService() {
  const ServiceOffer offer = serviceOffer(serviceFacts(*m_controller));
  m_serviceButton->setText(offer.text);
  m_serviceButton->setEnabled(offer.enabled);
  setShown(m_serviceButton, offer.visible);
}

void HomePage::onActiveLatency(int ms) {
  if (m_controller->status() == ConnStatus::Connected && ms != latency::none) {
    m_pingGraph->addValue(ms);
    m_ping->setText(ms < 0 ? u"нет ответа"_s : u"%1 мс"_s.arg(ms));
    setColour(m_ping, latencyColor(ms));
    return;
  }
  m_pingGraph->reset();
  m_ping->setText(u"—"_s);
  setColour(m_ping, theme::text);
}

void HomePage::onTraffic(qint64 up, qint64 down, qint64 totalUp, qint64 totalDown) {
  m_downRate->setText(rate(down));
  m_upRate->setText(rate(up));
  const qint64 total = totalUp + totalDown;
  m_sessionTotal->setText(total > 0 ? u"всего "_s + formatBytes(static_cast<double>(total)) : QString());
  if (m_controller->status() != ConnStatus::Connected) {
    m_speedGraph->reset();
    return;
  }
  m_peakDown = std::max(m_peakDown, down);
  m_speedGraph->addSample(up, down);
  m_downloaded->setText(formatBytes(static_cast<double>(totalDown)));
  m_uploaded->setText(formatBytes(static_cast<double>(totalUp)));
  m_peak->setText(rate(m_peakDown));
}

void HomePage::paintEvent(QPaintEvent* event) {
  QPainter p(this);
  p.setClipRect(event->rect());
  const ConnStatus status = m_controller->status();
  QColor colour = status == ConnStatus::Error ? theme::danger : theme::green;
  colour.setAlpha(status == ConnStatus::Error ? 22 : status == ConnStatus::Connected ? 38 : 12);
  const QPointF centre = m_connectButton->mapTo(
      this, QPoint((m_connectButton->width() - 1) / 2, (m_connectButton->height() - 1) / 2));
  const double radius = glowRadius(centre, size());
  QRadialGradient gradient(centre, radius);
  gradient.setColorAt(0, colour);
  QColor clear = colour;
  clear.setAlpha(0);
  gradient.setColorAt(1, clear);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  p.setBrush(gradient);
  p.drawEllipse(centre, radius, radius);
}

}  // namespace davad::ui
