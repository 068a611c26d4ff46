#include "ui/widgets/navbar.h"

#include <QMouseEvent>
#include <QPainter>
#include <algorithm>

#include "ui/theme/colors.h"
#include "ui/theme/fonts.h"
#include "ui/theme/icons.h"
#include "ui/widgets/glass.h"

namespace davad::ui {

NavBar::NavBar(const QList<Item>& items, QWidget* parent) : QWidget(parent), m_items(items) {
  // The look is read once: a bar made in the plain look keeps its height.
  setFixedHeight(theme::liquid() ? 80 : 62);
  setMouseTracking(true);
  setCursor(Qt::PointingHandCursor);
}

QSize NavBar::sizeHint() const {
  return {360, 62};
}

void NavBar::setCurrent(int index) {
  if (index == m_current || index < 0 || index >= m_items.size())
    return;
  m_current = index;
  update();
}

QRectF NavBar::band() const {
  const qreal b = std::min<qreal>(width(), 132.0 * m_items.size());
  return {(width() - b) / 2, 0, b, static_cast<qreal>(height())};
}

QRectF NavBar::capsule() const {
  const qreal c = std::min<qreal>(width() - 24, 112.0 * m_items.size());
  return {(width() - c) / 2, 9, c, height() - 20.0};
}

QList<QRectF> NavBar::cells() const {
  QList<QRectF> result;
  const qsizetype n = m_items.size();
  if (n == 0)
    return result;
  const QRectF strip = theme::liquid() ? capsule() : band();
  const qreal w = strip.width() / n;
  for (qsizetype i = 0; i < n; ++i)
    result.append(QRectF(strip.x() + i * w, strip.y(), w, strip.height()));
  return result;
}

int NavBar::itemAt(QPointF pos) const {
  const QList<QRectF> all = cells();
  for (qsizetype i = 0; i < all.size(); ++i)
    if (all.at(i).contains(pos))
      return static_cast<int>(i);
  return -1;
}

void NavBar::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton)
    return;
  const int index = itemAt(event->position());
  if (index < 0)
    return;
  m_current = index;
  update();
  Q_EMIT changed(index);
}

void NavBar::mouseMoveEvent(QMouseEvent* event) {
  const int index = itemAt(event->position());
  if (index == m_hovered)
    return;
  m_hovered = index;
  setCursor(index < 0 ? Qt::ArrowCursor : Qt::PointingHandCursor);
  update();
}

void NavBar::leaveEvent(QEvent* event) {
  QWidget::leaveEvent(event);
  m_hovered = -1;
  update();
}

void NavBar::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const bool glass = theme::liquid();
  if (glass) {
    paintGlass(&p, capsule(), (height() - 20) / 2.0, 0, QColor(), true);
  } else {
    p.fillRect(rect(), theme::bg);
    p.setPen(QPen(theme::line, 1));
    p.drawLine(QPointF(0, 0.5), QPointF(width(), 0.5));
  }
  const QList<QRectF> all = cells();
  for (qsizetype i = 0; i < all.size(); ++i)
    paintCell(p, static_cast<int>(i), all.at(i), glass);
}

void NavBar::paintCell(QPainter& p, int index, const QRectF& cell, bool glass) {
  const bool isCurrent = index == m_current;
  const QColor colour = isCurrent ? theme::green : index == m_hovered ? theme::text : theme::muted;
  if (isCurrent) {
    if (glass) {
      paintGlass(&p, cell.adjusted(5, 5, -5, -5), (cell.height() - 10) / 2, 1, theme::green, false);
    } else {
      p.setPen(Qt::NoPen);
      p.setBrush(theme::green);
      p.drawRoundedRect(QRectF(cell.x() + cell.width() / 2 - 14, 0, 28, 2.5), 1.25, 1.25);
    }
  }
  const Item& item = m_items.at(index);
  const qreal iconTop = glass ? cell.y() + 9 : 10;
  p.drawPixmap(QPointF(cell.x() + cell.width() / 2 - 11, iconTop),
               theme::icon(item.icon, 22, colour, devicePixelRatioF()));
  p.setPen(colour);
  p.setFont(theme::font(11, isCurrent ? 600 : 500));
  const QRectF labelBox =
      glass ? QRectF(cell.x(), cell.y() + 33, cell.width(), 16) : QRectF(cell.x(), 36, cell.width(), 18);
  p.drawText(labelBox, Qt::AlignCenter, item.label);
}

}  // namespace davad::ui
