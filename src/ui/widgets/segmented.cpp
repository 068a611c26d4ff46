#include "ui/widgets/segmented.h"

#include <QFontMetricsF>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>

#include "ui/theme/colors.h"
#include "ui/theme/fonts.h"
#include "ui/widgets/focusoutline.h"
#include "ui/widgets/glass.h"

namespace davad::ui {

namespace {

constexpr qreal kLabelPadding = 14;

QColor withAlpha(QColor c, int alpha) {
  c.setAlpha(alpha);
  return c;
}

}  // namespace

Segmented::Segmented(const QStringList& labels, QWidget* parent) : QWidget(parent), m_labels(labels) {
  setCursor(Qt::PointingHandCursor);
  setFixedHeight(40);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  setFocusPolicy(Qt::StrongFocus);
  drawsOwnFocus(this);
  setToolTip(labels.join(QStringLiteral(" · ")));
  setAccessibleName(labels.join(QStringLiteral(", ")));
  updateAccessibleText();
}

QSize Segmented::sizeHint() const {
  return {240, 40};
}

QSize Segmented::minimumSizeHint() const {
  return {std::max(120, 56 * static_cast<int>(m_labels.size())), 40};
}

void Segmented::setCurrent(int index) {
  if (index < 0 || index >= m_labels.size() || index == m_current)
    return;
  m_current = index;
  updateAccessibleText();
  update();
}

QFont Segmented::labelFont(const QString& label, qreal available, bool selected) {
  const int weight = selected ? 600 : 500;
  for (int size : {13, 12}) {
    const QFont f = theme::font(size, weight);
    if (QFontMetricsF(f).horizontalAdvance(label) <= available)
      return f;
  }
  return theme::font(11, weight);
}

void Segmented::updateAccessibleText() {
  if (m_current >= 0 && m_current < m_labels.size())
    setAccessibleDescription(
        QStringLiteral("Выбрано: %1. Стрелки влево и вправо меняют выбор").arg(m_labels.at(m_current)));
}

void Segmented::select(int index) {
  if (index == m_current)
    return;
  m_current = index;
  updateAccessibleText();
  update();
  Q_EMIT changed(index);
}

void Segmented::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton || m_labels.isEmpty())
    return;
  const qsizetype count = m_labels.size();
  const int index = static_cast<int>(event->position().x() / (width() / static_cast<double>(count)));
  select(std::clamp(index, 0, static_cast<int>(count) - 1));
}

void Segmented::keyPressEvent(QKeyEvent* event) {
  const int last = static_cast<int>(m_labels.size()) - 1;
  switch (event->key()) {
    case Qt::Key_Left:
    case Qt::Key_Up:
      select(std::max(0, m_current - 1));
      return;
    case Qt::Key_Right:
    case Qt::Key_Down:
      select(std::min(m_current + 1, last));
      return;
    default:
      QWidget::keyPressEvent(event);
  }
}

void Segmented::focusInEvent(QFocusEvent* event) {
  QWidget::focusInEvent(event);
  update();
}

void Segmented::focusOutEvent(QFocusEvent* event) {
  QWidget::focusOutEvent(event);
  update();
}

void Segmented::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const bool glass = theme::liquid();
  const QRectF frame(0.5, 0.5, width() - 1, height() - 1);
  const qsizetype count = m_labels.size();
  const qreal w = frame.width() / std::max<qsizetype>(1, count);

  if (glass) {
    paintGlass(&p, QRectF(0.5, 0.5, width() - 1, height() - 2), frame.height() / 2, 0, QColor(), false);
  } else {
    p.setPen(QPen(theme::line, 1));
    p.setBrush(theme::surface);
    p.drawRoundedRect(frame, 12, 12);
  }

  for (int i = 0; i < count; ++i) {
    const QRectF segment(frame.x() + i * w, frame.y(), w, frame.height());
    const bool selected = i == m_current;
    if (selected) {
      if (glass) {
        paintGlass(&p, segment.adjusted(4, 4, -4, -5), (frame.height() - 9) / 2, 1, theme::green, false);
      } else {
        p.setPen(QPen(withAlpha(theme::green, 150), 1));
        p.setBrush(withAlpha(theme::green, 34));
        p.drawRoundedRect(segment.adjusted(3, 3, -3, -3), 9, 9);
      }
    }
    const qreal available = w - kLabelPadding;
    const QFont f = labelFont(m_labels.at(i), available, selected);
    p.setFont(f);
    p.setPen(selected ? theme::green : theme::muted);
    p.drawText(segment, Qt::AlignCenter,
               QFontMetricsF(f).elidedText(m_labels.at(i), Qt::ElideRight, available));
  }

  if (hasFocus()) {
    p.setPen(focusPen());
    p.setBrush(Qt::NoBrush);
    const qreal radius = glass ? frame.height() / 2 - 1.5 : 11;
    p.drawRoundedRect(frame.adjusted(1.5, 1.5, -1.5, -1.5), radius, radius);
  }
}

}  // namespace davad::ui
