#pragma once

#include <QColor>
#include <QPointF>
#include <QString>

class QPainter;

namespace davad::ui {

// A small outlined label, 17 px high, in one colour; returns its width.
qreal paintChip(QPainter* p, QPointF topLeft, const QString& text, const QColor& colour);

}  // namespace davad::ui
