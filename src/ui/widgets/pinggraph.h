#pragma once

#include <QColor>
#include <QList>
#include <QRectF>
#include <QWidget>

namespace davad::ui {

// The bar of value i of n (negative: a failed measurement, drawn as a stub)
// in a graph of the given size whose tallest bar stands for `top` ms.
QRectF pingBar(qsizetype i, qsizetype n, int value, int top, QSizeF size);
// The value the full bar height stands for: the largest value, at least 120.
int pingTop(const QList<int>& values);
// The bar colour of a measured value, before the bar's own alpha.
QColor pingColor(int ms);

// The latency of the active server over its last 48 measurements.
class PingGraph : public QWidget {
  Q_OBJECT

 public:
  static constexpr int capacity = 48;

  explicit PingGraph(QWidget* parent = nullptr);

  QSize sizeHint() const override;
  void addValue(int ms);
  void reset();
  const QList<int>& values() const { return m_values; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QList<int> m_values;
};

}  // namespace davad::ui
