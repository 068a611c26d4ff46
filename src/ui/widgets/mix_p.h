#pragma once

#include <QColor>

namespace davad::ui {

// The blend of two colours, channels and alpha: t = 0 gives a, t = 1 gives b.
QColor mix(const QColor& a, const QColor& b, double t);

}  // namespace davad::ui
