#pragma once

#include <QColor>
#include <QRectF>

class QPainter;

namespace davad::ui {

// A glass panel of the glass look: translucent body, sheen, tinted rim and
// inner bevel, with an optional soft shadow below. `emphasis` (0 to 1)
// brightens body and rim; an invalid `tint` means none. Drawn through the
// pixmap cache when the painter only translates.
void paintGlass(QPainter* p, const QRectF& rect, double radius, double emphasis, const QColor& tint,
                bool shadow);

}  // namespace davad::ui
