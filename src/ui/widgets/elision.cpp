#include "ui/widgets/elision.h"

#include <QFontMetrics>
#include <algorithm>

namespace davad::ui {

QString elided(const QString& text, const QFontMetrics& metrics, int width) {
  return metrics.elidedText(text, Qt::ElideRight, std::max(width, 0));
}

}  // namespace davad::ui
