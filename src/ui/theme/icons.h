#pragma once

#include <QColor>
#include <QPixmap>
#include <QString>

namespace davad::theme {

// A square line icon of `size` logical pixels stroked in `colour` (its alpha
// becomes the stroke opacity). An unknown name gives a transparent picture.
QPixmap icon(const QString& name, int size, const QColor& colour, double dpr);

}  // namespace davad::theme
