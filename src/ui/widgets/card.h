#pragma once

#include <QFrame>

namespace davad::ui {

// The rounded panel that groups a page's content. A clickable card acts as a
// large button: left click released inside it, Return, Enter or Space.
class Card : public QFrame {
  Q_OBJECT

 public:
  explicit Card(QWidget* parent = nullptr, bool clickable = false);

  bool isHovered() const { return m_hovered; }

 Q_SIGNALS:
  void clicked();

 protected:
  void mouseReleaseEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  bool m_clickable;
  bool m_hovered = false;
};

}  // namespace davad::ui
