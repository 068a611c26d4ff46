#pragma once

#include <QList>
#include <QPainterPath>
#include <QWidget>

namespace davad::ui {

// The top of the speed scale in bytes per second: 1, 2 or 5 times a power of
// ten, at least the peak and never below 100000.
qint64 speedScale(qint64 peak);
// The scale as its label: "98 КБ/с", "4.8 МБ/с", "1.9 ГБ/с".
QString speedScaleText(qint64 scale);
// The smoothed curve of the samples (oldest first) in a graph of the given
// size; the newest sample sits at the right edge.
QPainterPath speedCurve(const QList<qint64>& samples, QSizeF size, qint64 scale);

// The last two minutes of traffic: a filled download curve and a thin upload
// line, one sample per second.
class SpeedGraph : public QWidget {
  Q_OBJECT

 public:
  static constexpr int capacity = 120;

  explicit SpeedGraph(QWidget* parent = nullptr);

  QSize sizeHint() const override;
  void addSample(qint64 up, qint64 down);
  void reset();
  const QList<qint64>& upSamples() const { return m_up; }
  const QList<qint64>& downSamples() const { return m_down; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QList<qint64> m_up;
  QList<qint64> m_down;
};

}  // namespace davad::ui
