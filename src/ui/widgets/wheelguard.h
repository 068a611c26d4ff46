#pragma once

class QWidget;

namespace davad::ui {

// Keeps the mouse wheel from changing a value the user only passes over while
// scrolling: over a closed combo box, or over a number box without the
// keyboard focus, the wheel scrolls the surrounding scroll area instead. A
// number box with the focus still steps with the wheel. The control no longer
// takes the focus from the wheel.
void guardWheel(QWidget* control);

}  // namespace davad::ui
