#include "ui/widgets/glass.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPixmapCache>
#include <algorithm>
#include <cmath>

#include "ui/theme/colors.h"
#include "ui/widgets/glass_p.h"

namespace davad::ui {

namespace {

QColor withAlpha(QColor c, int alpha) {
  c.setAlpha(std::clamp(alpha, 0, 255));
  return c;
}

QPainterPath roundedRect(const QRectF& rect, double radius) {
  QPainterPath path;
  path.addRoundedRect(rect, radius, radius);
  return path;
}

double margin(bool shadow) {
  return shadow ? 12 : 2;
}

}  // namespace

void paintGlassDirect(QPainter* p, const QRectF& rect, double radius, double emphasis, const QColor& tint,
                      bool shadow) {
  const QColor light = theme::glassLight();
  const auto alpha = [emphasis](double k, double c) { return static_cast<int>(k * emphasis + c); };
  p->save();
  p->setRenderHint(QPainter::Antialiasing);
  const QRectF r = rect.adjusted(0.5, 0.5, -0.5, -0.5);
  const double cr = std::min(radius, std::min(r.width(), r.height()) / 2);
  const QPainterPath body = roundedRect(r, cr);
  p->setPen(Qt::NoPen);

  if (shadow) {
    for (int i = 1; i <= 4; ++i) {
      const QRectF ring(r.x() - i, r.y() - i + 4, r.width() + 2 * i, r.height() + 2 * i);
      p->fillPath(roundedRect(ring, cr + i).subtracted(body), QColor(0, 0, 0, 12));
    }
  }
  p->fillPath(body, withAlpha(theme::bg, 92));

  QLinearGradient fill(r.topLeft(), r.bottomLeft());
  fill.setColorAt(0, withAlpha(light, alpha(16, 24)));
  fill.setColorAt(0.45, withAlpha(light, alpha(9, 11)));
  fill.setColorAt(1, withAlpha(light, alpha(6, 7)));
  p->fillPath(body, fill);

  if (tint.isValid()) {
    QLinearGradient tinted(r.topLeft(), r.bottomRight());
    tinted.setColorAt(0, withAlpha(tint, 58));
    tinted.setColorAt(1, withAlpha(tint, 18));
    p->fillPath(body, tinted);
  }

  QLinearGradient sheen(r.topLeft(), r.topLeft() + QPointF(0, std::min(0.45 * r.height(), 26.0)));
  sheen.setColorAt(0, withAlpha(light, 34));
  sheen.setColorAt(1, withAlpha(light, 0));
  p->fillPath(body, sheen);

  QLinearGradient rim(r.topLeft(), r.bottomRight());
  rim.setColorAt(0, withAlpha(tint.isValid() ? tint.lighter(150) : light, alpha(40, 150)));
  rim.setColorAt(0.3, withAlpha(light, 42));
  rim.setColorAt(0.65, withAlpha(light, 16));
  rim.setColorAt(1, withAlpha(light, 72));
  p->strokePath(body, QPen(QBrush(rim), 1.1));

  if (r.width() > 8 && r.height() > 8) {
    QLinearGradient bevel(r.topLeft(), r.bottomLeft());
    bevel.setColorAt(0, withAlpha(light, 44));
    bevel.setColorAt(0.4, withAlpha(light, 0));
    bevel.setColorAt(1, QColor(0, 0, 0, 44));
    p->strokePath(roundedRect(r.adjusted(1.6, 1.6, -1.6, -1.6), std::max(cr - 1.6, 0.0)),
                  QPen(QBrush(bevel), 1));
  }
  p->restore();
}

bool glassCacheable(const QTransform& transform, const QRectF& rect) {
  return transform.type() <= QTransform::TxTranslate && rect.width() >= 1 && rect.height() >= 1 &&
         rect.width() * rect.height() <= 2'000'000;
}

GlassTile glassTile(const QRectF& rect, double radius, double emphasis, const QColor& tint, bool shadow,
                    double dpr) {
  const double m = margin(shadow);
  GlassTile tile;
  tile.origin = QPointF(std::floor(rect.x()) - m, std::floor(rect.y()) - m);
  tile.offset = rect.topLeft() - tile.origin;
  const auto two = [](double v) { return QString::number(v, 'f', 2); };
  tile.key = QStringLiteral("glass|%1x%2|%3,%4|%5|%6|%7|%8|%9|%10")
                 .arg(two(rect.width()), two(rect.height()), two(tile.offset.x()), two(tile.offset.y()),
                      two(radius), two(emphasis), QString::number(tint.isValid() ? tint.rgba() : 0u),
                      shadow ? QStringLiteral("1") : QStringLiteral("0"), QString::number(dpr, 'f', 3))
                 .arg(static_cast<int>(theme::style()));
  return tile;
}

void paintGlass(QPainter* p, const QRectF& rect, double radius, double emphasis, const QColor& tint,
                bool shadow) {
  if (!glassCacheable(p->worldTransform(), rect)) {
    paintGlassDirect(p, rect, radius, emphasis, tint, shadow);
    return;
  }
  const double dpr = p->device() ? p->device()->devicePixelRatio() : 1.0;
  const GlassTile tile = glassTile(rect, radius, emphasis, tint, shadow, dpr);
  QPixmap bitmap;
  if (!QPixmapCache::find(tile.key, &bitmap)) {
    const double m = margin(shadow);
    const double w = std::ceil(rect.width() + tile.offset.x()) + m;
    const double h = std::ceil(rect.height() + tile.offset.y()) + m;
    bitmap = QPixmap(static_cast<int>(std::ceil(w * dpr)), static_cast<int>(std::ceil(h * dpr)));
    bitmap.setDevicePixelRatio(dpr);
    bitmap.fill(Qt::transparent);
    QPainter painter(&bitmap);
    paintGlassDirect(&painter, QRectF(tile.offset, rect.size()), radius, emphasis, tint, shadow);
    painter.end();
    QPixmapCache::insert(tile.key, bitmap);
  }
  p->drawPixmap(tile.origin, bitmap);
}

}  // namespace davad::ui
