#pragma once

#include <QWidget>

namespace davad::ui {

// A thin progress bar: 0 to 100 fills that share, a negative value (size not
// known yet) fills a quarter.
class ProgressLine : public QWidget {
  Q_OBJECT

 public:
  explicit ProgressLine(QWidget* parent = nullptr);

  int value() const { return m_value; }
  // Repaints only on a change.
  void setValue(int value);
  // The filled width for a bar of `width` pixels.
  static double filledWidth(int value, double width);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  int m_value = 0;
};

}  // namespace davad::ui
