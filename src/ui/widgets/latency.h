#pragma once

#include <QColor>
#include <QPointF>
#include <QString>

class QPainter;

// The one place where latency values become text, colour and signal bars.
namespace davad::ui {

QColor latencyColor(int ms);
QString latencyText(int ms);
// Four bars bottom-aligned on origin.y(), 3 px wide, 4 to 13 px high, 5 px apart.
void paintSignal(QPainter* p, QPointF origin, int ms);

}  // namespace davad::ui
