#include "ui/widgets/chip.h"

#include <QFontMetricsF>
#include <QPainter>

#include "ui/theme/fonts.h"

namespace davad::ui {

qreal paintChip(QPainter* p, QPointF topLeft, const QString& text, const QColor& colour) {
  p->setFont(theme::font(10, 600));
  const qreal width = QFontMetricsF(p->font()).horizontalAdvance(text) + 12;
  const QRectF box(topLeft, QSizeF(width, 17));
  QColor border = colour;
  border.setAlpha(70);
  QColor fill = colour;
  fill.setAlpha(22);
  p->setPen(QPen(border, 1));
  p->setBrush(fill);
  p->drawRoundedRect(box.adjusted(0.5, 0.5, -0.5, -0.5), 5, 5);
  p->setPen(colour);
  p->drawText(box, Qt::AlignCenter, text);
  return width;
}

}  // namespace davad::ui
