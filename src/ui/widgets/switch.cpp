#include "ui/widgets/switch.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QVariantAnimation>

#include "ui/theme/colors.h"
#include "ui/widgets/mix_p.h"

namespace davad::ui {

namespace {

QColor withAlpha(QColor c, int alpha) {
  c.setAlpha(alpha);
  return c;
}

}  // namespace

Switch::Switch(QWidget* parent) : QAbstractButton(parent), m_animation(new QVariantAnimation(this)) {
  setCheckable(true);
  setCursor(Qt::PointingHandCursor);
  setFocusPolicy(Qt::StrongFocus);
  setFixedSize(44, 26);
  m_animation->setObjectName(QStringLiteral("switchAnimation"));
  m_animation->setDuration(140);
  m_animation->setEasingCurve(QEasingCurve::OutCubic);
  connect(m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
    m_position = value.toDouble();
    update();
  });
}

QSize Switch::sizeHint() const {
  return {44, 26};
}

void Switch::animateTo(bool on) {
  m_animation->stop();
  const double target = on ? 1.0 : 0.0;
  if (isVisible()) {
    m_animation->setStartValue(m_position);
    m_animation->setEndValue(target);
    m_animation->start();
  } else {
    m_position = target;
    update();
  }
}

void Switch::checkStateSet() {
  animateTo(isChecked());
}

void Switch::nextCheckState() {
  QAbstractButton::nextCheckState();
  animateTo(isChecked());
}

void Switch::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const QRectF track(1, 2, width() - 2, height() - 4);
  if (theme::liquid())
    paintGlassLook(p, track);
  else
    paintPlainLook(p, track);
}

void Switch::paintGlassLook(QPainter& p, const QRectF& track) {
  const double radius = track.height() / 2;
  QPainterPath path;
  path.addRoundedRect(track, radius, radius);
  const QColor onColour =
      theme::style() == theme::Style::Black ? QColor(255, 255, 255, 96) : withAlpha(theme::green, 200);
  p.fillPath(path, mix(QColor(255, 255, 255, 24), onColour, m_position));

  if (hasFocus()) {
    p.strokePath(path, QPen(theme::green, 1.6));
  } else {
    QLinearGradient rim(track.topLeft(), track.bottomLeft());
    rim.setColorAt(0, QColor(0, 0, 0, 80));
    rim.setColorAt(1, withAlpha(theme::glassLight(), 80));
    p.strokePath(path, QPen(QBrush(rim), 1));
  }

  const double r = radius - 2.5;
  const QPointF centre(track.x() + 2.5 + r + m_position * (track.width() - 2 * (r + 2.5)),
                       track.center().y());
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(0, 0, 0, 60));
  p.drawEllipse(centre + QPointF(0, 1.2), r + 0.6, r + 0.6);
  if (isEnabled()) {
    QRadialGradient knob(centre.x() - 0.3 * r, centre.y() - 0.45 * r, 1.7 * r);
    knob.setColorAt(0, QColor(255, 255, 255));
    knob.setColorAt(1, QColor(0xCE, 0xD4, 0xD8));
    p.setBrush(knob);
  } else {
    p.setBrush(theme::faint);
  }
  p.drawEllipse(centre, r, r);
}

void Switch::paintPlainLook(QPainter& p, const QRectF& track) {
  const double radius = track.height() / 2;
  p.setPen(hasFocus() ? QPen(theme::green, 1.6) : QPen(mix(theme::lineStrong, theme::green, m_position), 1));
  p.setBrush(mix(theme::raised, withAlpha(theme::green, 60), m_position));
  p.drawRoundedRect(track, radius, radius);

  const double r = radius - 3.5;
  const QPointF centre(track.x() + 3.5 + r + m_position * (track.width() - 2 * (r + 3.5)),
                       track.center().y());
  p.setPen(Qt::NoPen);
  p.setBrush(isEnabled() ? mix(theme::muted, theme::green, m_position) : theme::faint);
  p.drawEllipse(centre, r, r);
}

}  // namespace davad::ui
