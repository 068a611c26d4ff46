#include "ui/widgets/latency.h"

#include <QPainter>

#include "model/models.h"
#include "ui/theme/colors.h"

namespace davad::ui {

namespace {

int litBars(int ms) {
  if (ms < 0)
    return 0;
  if (ms < 150)
    return 4;
  if (ms < 300)
    return 3;
  if (ms < 600)
    return 2;
  return 1;
}

}  // namespace

QColor latencyColor(int ms) {
  if (ms == latency::failed)
    return theme::danger;
  if (ms < 0)
    return theme::faint;
  if (ms < 300)
    return theme::good;
  if (ms < 700)
    return theme::warn;
  return theme::danger;
}

QString latencyText(int ms) {
  if (ms >= 0)
    return QStringLiteral("%1 мс").arg(ms);
  if (ms == latency::pending)
    return QStringLiteral("проверка");
  if (ms == latency::failed)
    return QStringLiteral("нет ответа");
  return {};
}

void paintSignal(QPainter* p, QPointF origin, int ms) {
  const int lit = litBars(ms);
  QColor off = theme::muted;
  off.setAlpha(50);
  p->setPen(Qt::NoPen);
  for (int i = 0; i < 4; ++i) {
    const double height = 4 + 3 * i;
    p->setBrush(i < lit ? latencyColor(ms) : off);
    p->drawRoundedRect(QRectF(origin.x() + 5 * i, origin.y() - height, 3, height), 1, 1);
  }
}

}  // namespace davad::ui
