#pragma once

#include "ui/widgets/fitlabel.h"

class QTimer;

namespace davad::ui {

// The transient message floating above the bottom of its parent. It never
// takes mouse input, so clicks reach the page below. A long message wraps.
class Toast : public FitLabel {
  Q_OBJECT

 public:
  explicit Toast(QWidget* parent = nullptr);

  // Replaces any shown message; errors stay 5.2 s, others 3 s.
  void showMessage(const QString& text, bool isError);
  // Centres the toast 84 px above the parent's bottom; call on parent resize.
  void reposition();
  bool isError() const { return m_isError; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QTimer* m_hideTimer;
  bool m_isError = false;
};

}  // namespace davad::ui
