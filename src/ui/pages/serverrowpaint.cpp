#include "ui/pages/serverrowpaint.h"

#include <QFontMetricsF>
#include <QLinearGradient>
#include <QPainter>

#include "ui/theme/colors.h"
#include "ui/theme/fonts.h"
#include "ui/theme/icons.h"
#include "ui/widgets/chip.h"
#include "ui/widgets/country.h"
#include "ui/widgets/focusoutline.h"
#include "ui/widgets/glass.h"
#include "ui/widgets/latency.h"

namespace davad::ui {

namespace {

constexpr qreal kMenuRoom = 30;
constexpr qreal kBarsWidth = 26;
constexpr qreal kMinSubtitle = 24;

QColor withAlpha(QColor c, int alpha) {
  c.setAlpha(alpha);
  return c;
}

void drawElided(QPainter* p, const QRectF& box, const QString& text) {
  const QString shown = QFontMetricsF(p->font()).elidedText(text, Qt::ElideRight, box.width());
  p->drawText(box, Qt::AlignLeft | Qt::AlignVCenter, shown);
}

void paintCardBackground(QPainter* p, const CardLayout& box, const ServerCard& card) {
  if (theme::liquid()) {
    paintGlass(p, box.outline, 16, card.hovered ? 1 : 0, card.selected ? theme::green : QColor(), false);
  } else if (card.selected) {
    QLinearGradient fill(box.outline.left(), 0, box.outline.right(), 0);
    fill.setColorAt(0, withAlpha(theme::green, 34));
    fill.setColorAt(1, withAlpha(theme::green, 10));
    p->setBrush(fill);
    p->setPen(QPen(withAlpha(theme::green, 150), 1));
    p->drawRoundedRect(box.outline, 14, 14);
  } else {
    p->setBrush(card.hovered ? theme::raised : theme::surface);
    p->setPen(QPen(card.hovered ? theme::lineStrong : theme::line, 1));
    p->drawRoundedRect(box.outline, 14, 14);
  }
  if (card.selected) {
    p->setPen(Qt::NoPen);
    p->setBrush(theme::green);
    p->drawRoundedRect(box.accent, 1.5, 1.5);
  }
}

}  // namespace

HeaderLayout headerLayout(const QRectF& row, bool menu) {
  const qreal width = row.width() - 12 - (menu ? kMenuRoom : 0) - 8;
  return {QRectF(row.x() + 10, row.y() + 14, width, 20), QRectF(row.x() + 10, row.y() + 35, width, 16),
          QPointF(row.x() + row.width() - 32, row.y() + 22)};
}

CardLayout cardLayout(const QRectF& row, qreal latencyWidth, bool bars) {
  CardLayout box;
  box.card = row.adjusted(4, 3, -4, -3);
  box.outline = box.card.adjusted(0.5, 0.5, -0.5, -0.5);
  const qreal left = box.card.left();
  const qreal top = box.card.top();
  const qreal centre = top + box.card.height() / 2;
  box.accent = QRectF(left + 1, centre - 11, 3, 22);
  box.flag = QRectF(left + 14, centre - 12.5, 34, 25);
  const qreal rightEdge = left + box.card.width() - 14;
  qreal reserved = 0;
  if (latencyWidth > 0) {
    box.latency = QRectF(rightEdge - latencyWidth, top, latencyWidth, box.card.height());
    reserved = latencyWidth + 4;
    if (bars) {
      box.signal = QPointF(rightEdge - latencyWidth - kBarsWidth, centre + 6);
      reserved += kBarsWidth;
    }
  }
  const qreal nameLeft = left + 60;
  box.name = QRectF(nameLeft, top + 10, rightEdge - reserved - 8 - nameLeft, 20);
  box.chip = QPointF(nameLeft, top + 34);
  return box;
}

QRectF subtitleBox(const CardLayout& layout, qreal chipWidth) {
  const qreal left = layout.name.left() + (chipWidth > 0 ? chipWidth + 7 : 0);
  return QRectF(left, layout.card.top() + 33, layout.name.right() - left, 18);
}

bool subtitleFits(const QRectF& box) {
  return box.width() > kMinSubtitle;
}

void paintGroupHeader(QPainter* p, const QRectF& row, const GroupHeader& header, double dpr) {
  const HeaderLayout box = headerLayout(row, header.menu);
  p->setFont(theme::font(14, 600));
  p->setPen(theme::text);
  drawElided(p, box.title, header.title);
  p->setFont(theme::font(11, 400));
  p->setPen(header.error ? theme::danger : theme::faint);
  drawElided(p, box.status, header.status);
  if (header.menu)
    p->drawPixmap(box.menu,
                  theme::icon(QStringLiteral("more"), 22, header.hovered ? theme::text : theme::muted, dpr));
}

void paintServerCard(QPainter* p, const QRectF& row, const ServerCard& card, double dpr) {
  const QString latencyLine = latencyText(card.latency);
  const QFont latencyFont = theme::font(12, 600);
  const qreal latencyWidth =
      latencyLine.isEmpty() ? 0 : QFontMetricsF(latencyFont).horizontalAdvance(latencyLine);
  const bool bars = !latencyLine.isEmpty() && card.latency >= 0;
  const CardLayout box = cardLayout(row, latencyWidth, bars);

  paintCardBackground(p, box, card);
  paintCountry(p, box.flag, card.name, card.selected, dpr);

  if (!latencyLine.isEmpty()) {
    p->setFont(latencyFont);
    p->setPen(latencyColor(card.latency));
    p->drawText(box.latency, Qt::AlignRight | Qt::AlignVCenter, latencyLine);
    if (bars)
      paintSignal(p, box.signal, card.latency);
  }

  QString shownName;
  countryCode(card.name, &shownName);
  if (shownName.isEmpty())
    shownName = card.name;
  p->setFont(theme::font(14, 600));
  p->setPen(theme::text);
  drawElided(p, box.name, shownName);

  const qreal chipWidth =
      card.connected ? paintChip(p, box.chip, QStringLiteral("● подключено"), theme::green) : 0;
  const QRectF subtitle = subtitleBox(box, chipWidth);
  if (subtitleFits(subtitle)) {
    p->setFont(theme::font(11, 400));
    p->setPen(card.selected ? withAlpha(theme::green, 210) : theme::muted);
    drawElided(p, subtitle, card.subtitle);
  }
}

void paintRowFocus(QPainter* p, const QRectF& row) {
  p->setPen(focusPen());
  p->setBrush(Qt::NoBrush);
  p->drawRoundedRect(row.adjusted(1.5, 1, -1.5, -1), 16, 16);
}

}  // namespace davad::ui
