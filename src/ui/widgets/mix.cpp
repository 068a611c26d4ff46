#include "ui/widgets/mix_p.h"

namespace davad::ui {

QColor mix(const QColor& a, const QColor& b, double t) {
  const auto blend = [t](float x, float y) { return static_cast<float>(x + (y - x) * t); };
  return QColor::fromRgbF(blend(a.redF(), b.redF()), blend(a.greenF(), b.greenF()),
                          blend(a.blueF(), b.blueF()), blend(a.alphaF(), b.alphaF()));
}

}  // namespace davad::ui
