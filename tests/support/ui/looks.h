#pragma once

#include <QWidget>

#include "ui/theme/colors.h"

namespace davad::test {

// The ground a page stands on: the aurora in the glass look, the plain
// background otherwise.
class Backdrop : public QWidget {
 public:
  explicit Backdrop(QWidget* parent = nullptr) : QWidget(parent) {}

 protected:
  void paintEvent(QPaintEvent* event) override;
};

// Data columns "style" and "glass", with a row for each look: all four, or
// the two a review compares (green glass, black plain).
enum class LookSet { All, Review };
void addLookRows(LookSet set);

// Makes `style` in the glass or plain look current, with the application font.
void applyLook(theme::Style style, bool glass);
// As applyLook, with the application style sheet on top.
void applyStyledLook(theme::Style style, bool glass);
// Back to the green plain look without a style sheet, where the next test starts.
void resetLook();

}  // namespace davad::test
