#include "ui/update/progressline.h"

#include <QPainter>

#include "ui/theme/colors.h"

namespace davad::ui {

ProgressLine::ProgressLine(QWidget* parent) : QWidget(parent) {
  setFixedHeight(4);
  setAttribute(Qt::WA_TransparentForMouseEvents);
}

void ProgressLine::setValue(int value) {
  if (value == m_value)
    return;
  m_value = value;
  update();
}

double ProgressLine::filledWidth(int value, double width) {
  return value < 0 ? width * 0.25 : value * width / 100.0;
}

void ProgressLine::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  QColor track = theme::text;
  track.setAlpha(28);
  p.setBrush(track);
  p.drawRoundedRect(QRectF(rect()), 2, 2);
  p.setBrush(theme::green);
  p.drawRoundedRect(QRectF(0, 0, filledWidth(m_value, width()), height()), 2, 2);
}

}  // namespace davad::ui
