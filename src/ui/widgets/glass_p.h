#pragma once

#include <QColor>
#include <QPointF>
#include <QRectF>
#include <QString>

class QPainter;
class QTransform;

namespace davad::ui {

void paintGlassDirect(QPainter* p, const QRectF& rect, double radius, double emphasis, const QColor& tint,
                      bool shadow);

// Whether a panel goes through the cache: only under a pure translation, at
// least 1 x 1 and at most 2,000,000 square pixels.
bool glassCacheable(const QTransform& transform, const QRectF& rect);

// Where the cached bitmap of a panel lies and under which key it is kept.
struct GlassTile {
  QPointF origin;  // top-left of the bitmap, whole pixels
  QPointF offset;  // the panel inside the bitmap
  QString key;
};
GlassTile glassTile(const QRectF& rect, double radius, double emphasis, const QColor& tint, bool shadow,
                    double dpr);

}  // namespace davad::ui
