#include "ui/widgets/speedgraph.h"

#include <QLinearGradient>
#include <QPainter>
#include <algorithm>

#include "ui/theme/colors.h"
#include "ui/theme/fonts.h"

namespace davad::ui {

namespace {

constexpr qint64 minimumPeak = 65536;

qreal yOf(qint64 value, QSizeF size, qint64 scale) {
  const qreal h = size.height() - 7;
  return size.height() - 1 - static_cast<qreal>(value) / static_cast<qreal>(scale) * (h - 2);
}

QColor withAlpha(QColor colour, int alpha) {
  colour.setAlpha(alpha);
  return colour;
}

}  // namespace

qint64 speedScale(qint64 peak) {
  const qint64 m = std::max(peak, minimumPeak);
  qint64 c = 1;
  while (c <= m / 10)
    c *= 10;
  for (qint64 factor : {1, 2, 5})
    if (factor * c >= m)
      return factor * c;
  return 10 * c;
}

QString speedScaleText(qint64 scale) {
  constexpr qint64 kib = 1024;
  constexpr qint64 mib = kib * kib;
  constexpr qint64 gib = mib * kib;
  const auto value = static_cast<double>(scale);
  if (scale >= gib)
    return QStringLiteral("%1 ГБ/с").arg(QString::number(value / gib, 'f', 1));
  if (scale >= mib)
    return QStringLiteral("%1 МБ/с").arg(QString::number(value / mib, 'f', scale < 10 * mib ? 1 : 0));
  return QStringLiteral("%1 КБ/с").arg(QString::number(value / kib, 'f', 0));
}

QPainterPath speedCurve(const QList<qint64>& samples, QSizeF size, qint64 scale) {
  QPainterPath path;
  const qsizetype n = samples.size();
  if (n == 0)
    return path;
  const qreal step = size.width() / (SpeedGraph::capacity - 1);
  auto xOf = [&](qsizetype i) { return static_cast<qreal>(SpeedGraph::capacity - n + i) * step; };
  path.moveTo(xOf(0), yOf(samples.at(0), size, scale));
  for (qsizetype i = 0; i + 1 < n; ++i) {
    const qreal x0 = xOf(i);
    const qreal x1 = xOf(i + 1);
    const qreal y0 = yOf(samples.at(i), size, scale);
    const qreal y1 = yOf(samples.at(i + 1), size, scale);
    const qreal mid = (x0 + x1) / 2;
    path.cubicTo(mid, y0, mid, y1, x1, y1);
  }
  return path;
}

SpeedGraph::SpeedGraph(QWidget* parent) : QWidget(parent) {
  setMinimumHeight(72);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  setAttribute(Qt::WA_TransparentForMouseEvents);
}

QSize SpeedGraph::sizeHint() const {
  return {240, 96};
}

void SpeedGraph::addSample(qint64 up, qint64 down) {
  m_up.append(up);
  m_down.append(down);
  while (m_down.size() > capacity) {
    m_up.removeFirst();
    m_down.removeFirst();
  }
  if (isVisible())
    update();
}

void SpeedGraph::reset() {
  m_up.clear();
  m_down.clear();
  update();
}

void SpeedGraph::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const QSizeF size = this->size();
  const qreal w = size.width();
  const qreal bottom = size.height() - 1;
  const QRectF plot(0, 6, w, size.height() - 7);
  const qint64 peak = std::max(m_up.isEmpty() ? 0 : *std::max_element(m_up.cbegin(), m_up.cend()),
                               m_down.isEmpty() ? 0 : *std::max_element(m_down.cbegin(), m_down.cend()));
  const qint64 scale = speedScale(peak);

  p.setPen(QPen(theme::line, 1));
  p.drawLine(QPointF(0, bottom), QPointF(w, bottom));
  QPen grid(withAlpha(theme::muted, 34), 1);
  grid.setDashPattern({3, 5});
  p.setPen(grid);
  for (qint64 v : {scale / 2, scale}) {
    const qreal y = yOf(v, size, scale);
    p.drawLine(QPointF(0, y), QPointF(w, y));
  }

  const qsizetype n = m_down.size();
  if (n < 2) {
    p.setPen(theme::faint);
    p.setFont(theme::font(12, 400));
    p.drawText(plot, Qt::AlignCenter, QStringLiteral("График скорости появится после подключения"));
    return;
  }

  const QPainterPath down = speedCurve(m_down, size, scale);
  const QPointF newest = down.currentPosition();
  QPainterPath area = down;
  area.lineTo(newest.x(), bottom);
  area.lineTo(down.elementAt(0).x, bottom);
  area.closeSubpath();
  QLinearGradient fill(0, plot.top(), 0, bottom);
  fill.setColorAt(0, withAlpha(theme::green, 72));
  fill.setColorAt(1, withAlpha(theme::green, 0));
  p.fillPath(area, fill);
  p.setBrush(Qt::NoBrush);
  p.setPen(QPen(theme::green, 1.7, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  p.drawPath(down);
  p.setPen(QPen(withAlpha(theme::blue, 210), 1.3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  p.drawPath(speedCurve(m_up, size, scale));

  p.setPen(Qt::NoPen);
  p.setBrush(withAlpha(theme::green, 60));
  p.drawEllipse(newest, 5, 5);
  p.setBrush(theme::green);
  p.drawEllipse(newest, 2.4, 2.4);

  const QString label = speedScaleText(scale);
  p.setFont(theme::font(10, 500));
  const QRectF badge(0, 1, p.fontMetrics().horizontalAdvance(label) + 10, 15);
  p.setBrush(withAlpha(theme::surface, 215));
  p.drawRoundedRect(badge, 4, 4);
  p.setPen(theme::muted);
  p.drawText(badge, Qt::AlignCenter, label);
}

}  // namespace davad::ui
