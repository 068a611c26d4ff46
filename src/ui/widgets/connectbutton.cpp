#include "ui/widgets/connectbutton.h"

#include <QConicalGradient>
#include <QFocusEvent>
#include <QGuiApplication>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPixmapCache>
#include <QRadialGradient>
#include <QTimer>
#include <QVariantAnimation>
#include <QWindow>
#include <algorithm>
#include <cmath>

#include "ui/theme/colors.h"
#include "ui/widgets/focusoutline.h"
#include "ui/widgets/mix_p.h"

namespace davad::ui {

namespace {

constexpr double ringRadius = 92;
constexpr qint64 pulseMs = 10000;
constexpr int spinInterval = 16;
constexpr int pulseInterval = 66;

bool spinning(ConnStatus status) {
  return status == ConnStatus::Connecting || status == ConnStatus::Disconnecting;
}

// Alpha from a computed value: truncated toward zero and kept to 0-255.
int alphaOf(double value) {
  return std::clamp(static_cast<int>(value), 0, 255);
}

QColor withAlpha(QColor colour, int alpha) {
  colour.setAlpha(alpha);
  return colour;
}

QPainterPath circle(QPointF centre, double radius) {
  QPainterPath path;
  path.addEllipse(centre, radius, radius);
  return path;
}

}  // namespace

OrbTick orbTick(ConnStatus status, bool shown, bool active, bool visible, qint64 msConnected) {
  const bool connected = status == ConnStatus::Connected;
  const OrbTick still{spinning(status) ? spinInterval : pulseInterval, false, connected};
  if (!shown || !visible)
    return still;
  if (spinning(status))
    return {spinInterval, true, false};
  if (!connected)
    return {pulseInterval, false, false};
  if (active && msConnected >= 0 && msConnected <= pulseMs)
    return {pulseInterval, true, false};
  return {pulseInterval, false, true};
}

double orbLevel(ConnStatus status) {
  switch (status) {
    case ConnStatus::Connected:
      return 1.0;
    case ConnStatus::Connecting:
      return 0.45;
    default:
      return 0;
  }
}

QString orbCacheKey(ConnStatus status, double level, bool hovered, bool down, bool focusRing, double dpr) {
  return QStringLiteral("orb|%1|%2|%3|%4|%5|%6|%7|%8")
      .arg(static_cast<int>(status))
      .arg(std::lround(200 * level))
      .arg(int(hovered))
      .arg(int(down))
      .arg(int(focusRing))
      .arg(QString::number(dpr, 'f', 3))
      .arg(static_cast<int>(theme::style()))
      .arg(int(theme::liquid()));
}

ConnectButton::ConnectButton(QWidget* parent)
    : QAbstractButton(parent), m_tick(new QTimer(this)), m_levelAnimation(new QVariantAnimation(this)) {
  setCursor(Qt::PointingHandCursor);
  setFocusPolicy(Qt::TabFocus);
  drawsOwnFocus(this);
  setAccessibleName(QStringLiteral("Подключить или отключить VPN"));
  setFixedSize(232, 232);
  m_tick->setObjectName(QStringLiteral("orbTick"));
  m_tick->setInterval(pulseInterval);
  connect(m_tick, &QTimer::timeout, this, &ConnectButton::step);
  connect(qApp, &QGuiApplication::focusWindowChanged, this, &ConnectButton::syncAnimation);
  connect(qApp, &QGuiApplication::applicationStateChanged, this, &ConnectButton::syncAnimation);
  m_levelAnimation->setObjectName(QStringLiteral("orbLevel"));
  m_levelAnimation->setDuration(420);
  m_levelAnimation->setEasingCurve(QEasingCurve::OutCubic);
  connect(m_levelAnimation, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
    m_level = value.toDouble();
    update();
  });
}

QSize ConnectButton::sizeHint() const {
  return {232, 232};
}

void ConnectButton::setStatus(ConnStatus status) {
  if (status == m_status)
    return;
  m_status = status;
  if (status == ConnStatus::Connected) {
    m_connectedClock.restart();
    m_pulsePhase = 0;
  }
  // From wherever the glow is, so a change in mid-animation stays smooth.
  m_levelAnimation->stop();
  m_levelAnimation->setStartValue(m_level);
  m_levelAnimation->setEndValue(orbLevel(status));
  m_levelAnimation->start();
  syncAnimation();
  update();
}

void ConnectButton::syncAnimation() {
  const QWidget* top = window();
  const bool shown = top && !top->isMinimized() && top->windowHandle() != nullptr;
  const bool active = shown && top->isActiveWindow() && qApp->applicationState() == Qt::ApplicationActive;
  const qint64 ms = m_connectedClock.isValid() ? m_connectedClock.elapsed() : -1;
  const OrbTick plan = orbTick(m_status, shown, active, isVisible(), ms);
  if (plan.endPulse && m_pulsePhase != 0) {
    m_pulsePhase = 0;
    update();
  }
  if (m_tick->interval() != plan.interval)
    m_tick->setInterval(plan.interval);
  if (!plan.run)
    m_tick->stop();
  else if (!m_tick->isActive())
    m_tick->start();
}

void ConnectButton::step() {
  if (m_status != ConnStatus::Connected) {
    m_spinAngle = std::fmod(m_spinAngle + 4, 360);
  } else if (m_connectedClock.isValid() && m_connectedClock.elapsed() <= pulseMs) {
    m_pulsePhase = std::fmod(m_pulsePhase + m_tick->interval() / 2800.0, 1);
  } else {
    m_pulsePhase = 0;
    syncAnimation();
  }
  update();
}

void ConnectButton::focusInEvent(QFocusEvent* event) {
  m_focusFromKeyboard = event->reason() == Qt::TabFocusReason || event->reason() == Qt::BacktabFocusReason;
  QAbstractButton::focusInEvent(event);
}

void ConnectButton::focusOutEvent(QFocusEvent* event) {
  m_focusFromKeyboard = false;
  QAbstractButton::focusOutEvent(event);
}

void ConnectButton::enterEvent(QEnterEvent* event) {
  QAbstractButton::enterEvent(event);
  m_hovered = true;
  update();
}

void ConnectButton::leaveEvent(QEvent* event) {
  QAbstractButton::leaveEvent(event);
  m_hovered = false;
  update();
}

void ConnectButton::showEvent(QShowEvent*) {
  syncAnimation();
}

void ConnectButton::hideEvent(QHideEvent*) {
  syncAnimation();
}

void ConnectButton::changeEvent(QEvent* event) {
  QAbstractButton::changeEvent(event);
  if (event->type() == QEvent::ActivationChange)
    syncAnimation();
}

bool ConnectButton::hitButton(const QPoint& pos) const {
  const QPointF centre(width() * 0.5, height() * 0.5);
  const QPointF d = QPointF(pos) - centre;
  return std::hypot(d.x(), d.y()) <= ringRadius;
}

void ConnectButton::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const QPointF centre(width() * 0.5, height() * 0.5);
  const bool isError = m_status == ConnStatus::Error;
  const QColor colour = isError ? theme::danger : theme::green;
  const double level = isError ? 0.35 : m_level;

  if (m_levelAnimation->state() == QAbstractAnimation::Running) {
    paintBase(&p, centre, colour, level, isError);
  } else {
    const double dpr = devicePixelRatioF();
    const QString key =
        orbCacheKey(m_status, level, m_hovered, isDown(), hasFocus() && m_focusFromKeyboard, dpr);
    QPixmap body;
    if (!QPixmapCache::find(key, &body)) {
      body = QPixmap(static_cast<int>(std::ceil(width() * dpr)), static_cast<int>(std::ceil(height() * dpr)));
      body.setDevicePixelRatio(dpr);
      body.fill(Qt::transparent);
      QPainter bp(&body);
      bp.setRenderHint(QPainter::Antialiasing);
      paintBase(&bp, centre, colour, level, isError);
      bp.end();
      QPixmapCache::insert(key, body);
    }
    p.drawPixmap(0, 0, body);
  }

  if (m_status == ConnStatus::Connected && m_pulsePhase > 0) {
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(withAlpha(theme::green, alphaOf((1 - m_pulsePhase) * 110)), 1.6));
    const double r = ringRadius + m_pulsePhase * 22;
    p.drawEllipse(centre, r, r);
  }
  if (spinning(m_status)) {
    QConicalGradient comet(centre, -m_spinAngle);
    comet.setColorAt(0, colour);
    comet.setColorAt(0.35, withAlpha(colour, 0));
    comet.setColorAt(1, withAlpha(colour, 0));
    p.setPen(QPen(QBrush(comet), 3, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(centre, ringRadius, ringRadius);
  }
}

void ConnectButton::paintBase(QPainter* p, QPointF centre, const QColor& colour, double level, bool isError) {
  const double cx = centre.x();
  const double cy = centre.y();
  if (level > 0.01) {
    QRadialGradient halo(centre, 116);
    halo.setColorAt(0.6, withAlpha(colour, alphaOf(70 * level)));
    halo.setColorAt(0.82, withAlpha(colour, alphaOf(22 * level)));
    halo.setColorAt(1.0, withAlpha(colour, 0));
    p->setPen(Qt::NoPen);
    p->setBrush(halo);
    p->drawEllipse(centre, 116, 116);
  }
  p->setBrush(Qt::NoBrush);
  p->setPen(QPen(mix(theme::lineStrong, withAlpha(colour, 120), level), 1.5));
  p->drawEllipse(centre, ringRadius, ringRadius);

  double d = m_hovered ? 79.5 : 78;
  if (isDown())
    d -= 2;
  const bool black = theme::style() == theme::Style::Black;
  QRadialGradient disc(QPointF(cx, cy - 26), 1.5 * d);
  disc.setColorAt(0, black ? mix(QColor(0x242424), QColor(0x565656), level)
                           : mix(QColor(0x172B21), QColor(0x145639), level));
  disc.setColorAt(1, black ? mix(QColor(0x101010), QColor(0x222222), level)
                           : mix(QColor(0x0C1912), QColor(0x062C1C), level));

  if (theme::liquid()) {
    const QColor light = theme::glassLight();
    const QPainterPath body = circle(centre, d);
    for (int i = 1; i <= 4; ++i)
      p->fillPath(circle(QPointF(cx, cy + 6), d + 2 * i) - body, QColor(0, 0, 0, 14));
    p->fillPath(body, withAlpha(theme::bg, 110));
    QRadialGradient tint(QPointF(cx, cy + 0.45 * d), 1.15 * d);
    tint.setColorAt(0, withAlpha(colour, alphaOf(120 * level + 28)));
    tint.setColorAt(1, withAlpha(colour, alphaOf(34 * level + 6)));
    p->fillPath(body, tint);
    QLinearGradient sheen(QPointF(cx, cy - d), QPointF(cx, cy + d));
    sheen.setColorAt(0, withAlpha(light, m_hovered ? 50 : 36));
    sheen.setColorAt(0.5, withAlpha(light, 10));
    sheen.setColorAt(1, withAlpha(light, 20));
    p->fillPath(body, sheen);
    const QRectF spot(cx - 0.56 * d, cy - 0.9 * d, 1.12 * d, 0.56 * d);
    QLinearGradient highlight(spot.topLeft(), spot.bottomLeft());
    highlight.setColorAt(0, withAlpha(light, 78));
    highlight.setColorAt(0.65, withAlpha(light, 8));
    highlight.setColorAt(1, withAlpha(light, 0));
    p->setPen(Qt::NoPen);
    p->setBrush(highlight);
    p->drawEllipse(spot);
    QLinearGradient outer(QPointF(cx - d, cy - d), QPointF(cx + d, cy + d));
    outer.setColorAt(0, withAlpha(light, 210));
    outer.setColorAt(0.4, withAlpha(light, 40));
    outer.setColorAt(0.7, withAlpha(light, 22));
    outer.setColorAt(1, withAlpha(light, 130));
    p->setBrush(Qt::NoBrush);
    p->setPen(QPen(QBrush(outer), 1.6));
    p->drawEllipse(centre, d, d);
    QLinearGradient inner(QPointF(cx, cy - d), QPointF(cx, cy + d));
    inner.setColorAt(0, withAlpha(light, 50));
    inner.setColorAt(0.5, withAlpha(light, 0));
    inner.setColorAt(1, QColor(0, 0, 0, 64));
    p->setPen(QPen(QBrush(inner), 1.2));
    p->drawEllipse(centre, d - 2, d - 2);
  } else {
    p->setPen(QPen(mix(theme::lineStrong, colour, level), 2));
    p->setBrush(disc);
    p->drawEllipse(centre, d, d);
  }

  const QColor glyph = isError ? theme::danger : mix(theme::muted, theme::green, std::min(1.0, 1.6 * level));
  p->setPen(QPen(glyph, 4.35, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  p->setBrush(Qt::NoBrush);
  p->drawLine(QPointF(cx, cy - 21.75), QPointF(cx, cy));
  const double r = 58.0 / 3;
  const QRectF arcBox(cx - r, cy - r, 2 * r, 2 * r);
  QPainterPath arc;
  arc.arcMoveTo(arcBox, 135);
  arc.arcTo(arcBox, 135, 270);
  p->drawPath(arc);

  if (hasFocus() && m_focusFromKeyboard) {
    QPen ring(withAlpha(theme::green, 160), 1.5, Qt::DashLine);
    p->setPen(ring);
    p->drawEllipse(centre, 100, 100);
  }
}

}  // namespace davad::ui
