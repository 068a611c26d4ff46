#pragma once

#include <QColor>
#include <QLabel>

namespace davad::ui {

// A fixed square label showing one line icon.
class IconLabel : public QLabel {
  Q_OBJECT

 public:
  IconLabel(const QString& icon, int size, const QColor& colour, QWidget* parent = nullptr);

  void setIcon(const QString& icon, const QColor& colour);

 private:
  int m_iconSize;
};

}  // namespace davad::ui
