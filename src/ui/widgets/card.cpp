#include "ui/widgets/card.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include "ui/theme/colors.h"
#include "ui/widgets/focusoutline.h"
#include "ui/widgets/glass.h"

namespace davad::ui {

Card::Card(QWidget* parent, bool clickable) : QFrame(parent), m_clickable(clickable) {
  setObjectName(QStringLiteral("card"));
  setAttribute(Qt::WA_StyledBackground);
  if (!clickable)
    return;
  setProperty("clickable", true);
  setCursor(Qt::PointingHandCursor);
  setFocusPolicy(Qt::TabFocus);
  drawsOwnFocus(this);
  setAccessibleDescription(QStringLiteral("Нажмите Пробел или Enter, чтобы открыть"));
}

void Card::mouseReleaseEvent(QMouseEvent* event) {
  // A press dragged off the card and released outside is no click.
  if (m_clickable && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
    Q_EMIT clicked();
  QFrame::mouseReleaseEvent(event);
}

void Card::keyPressEvent(QKeyEvent* event) {
  const int key = event->key();
  if (m_clickable && (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space)) {
    Q_EMIT clicked();
    return;
  }
  QFrame::keyPressEvent(event);
}

void Card::focusInEvent(QFocusEvent* event) {
  QFrame::focusInEvent(event);
  update();
}

void Card::focusOutEvent(QFocusEvent* event) {
  QFrame::focusOutEvent(event);
  update();
}

void Card::enterEvent(QEnterEvent* event) {
  QFrame::enterEvent(event);
  if (!m_clickable)
    return;
  m_hovered = true;
  update();
}

void Card::leaveEvent(QEvent* event) {
  QFrame::leaveEvent(event);
  if (!m_hovered)
    return;
  m_hovered = false;
  update();
}

void Card::paintEvent(QPaintEvent* event) {
  const bool glass = theme::liquid();
  if (!glass)
    QFrame::paintEvent(event);
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  if (glass)
    paintGlass(&p, QRectF(2, 1, width() - 4, height() - 6), 20, m_clickable && m_hovered ? 1 : 0, QColor(),
               true);
  if (!m_clickable || !hasFocus())
    return;
  p.setPen(focusPen());
  p.setBrush(Qt::NoBrush);
  p.drawRoundedRect(QRectF(2.5, 2.5, width() - 5, height() - (glass ? 9 : 5)), 15, 15);
}

}  // namespace davad::ui
