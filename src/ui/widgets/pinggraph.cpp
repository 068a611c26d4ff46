#include "ui/widgets/pinggraph.h"

#include <QPainter>
#include <algorithm>

#include "ui/theme/colors.h"

namespace davad::ui {

QRectF pingBar(qsizetype i, qsizetype n, int value, int top, QSizeF size) {
  const qreal slot = size.width() / PingGraph::capacity;
  const qreal bar = std::clamp<qreal>(slot - 2, 2, 7);
  const qreal x = static_cast<qreal>(PingGraph::capacity - n + i) * slot + (slot - bar) / 2;
  const qreal bottom = size.height() - 1;
  if (value < 0)
    return {x, size.height() - 5, bar, 4};
  const qreal height = std::max<qreal>(3, static_cast<qreal>(value) / top * (size.height() - 5));
  return {x, bottom - height, bar, height};
}

int pingTop(const QList<int>& values) {
  int top = 120;
  for (int v : values)
    top = std::max(top, v);
  return top;
}

QColor pingColor(int ms) {
  if (ms < 300)
    return theme::good;
  if (ms < 700)
    return theme::warn;
  return theme::danger;
}

PingGraph::PingGraph(QWidget* parent) : QWidget(parent) {
  setMinimumHeight(30);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  setAttribute(Qt::WA_TransparentForMouseEvents);
}

QSize PingGraph::sizeHint() const {
  return {240, 34};
}

void PingGraph::addValue(int ms) {
  m_values.append(ms);
  while (m_values.size() > capacity)
    m_values.removeFirst();
  if (isVisible())
    update();
}

void PingGraph::reset() {
  m_values.clear();
  update();
}

void PingGraph::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const QSizeF size = this->size();
  p.setPen(QPen(theme::line, 1));
  p.drawLine(QPointF(0, size.height() - 1), QPointF(size.width(), size.height() - 1));
  const qsizetype n = m_values.size();
  if (n == 0)
    return;
  const int top = pingTop(m_values);
  p.setPen(Qt::NoPen);
  for (qsizetype i = 0; i < n; ++i) {
    const int value = m_values.at(i);
    const QRectF bar = pingBar(i, n, value, top, size);
    QColor colour = value < 0 ? theme::danger : pingColor(value);
    colour.setAlpha(value < 0 ? 200 : (i == n - 1 ? 255 : 150));
    p.setBrush(colour);
    const qreal radius = value < 0 ? 1 : 1.5;
    p.drawRoundedRect(bar, radius, radius);
  }
}

}  // namespace davad::ui
