#pragma once

#include <QPen>

class QApplication;
class QWidget;

namespace davad::ui {

// The pen of every keyboard focus mark: a dashed accent line, 1.5 px wide.
QPen focusPen();

// Marks a widget that draws its focus itself (a painted control, or a list
// that marks its current row), so that the outline leaves it alone.
void drawsOwnFocus(QWidget* widget);
// Whether drawsOwnFocus marked `widget`.
bool showsOwnFocus(const QWidget* widget);

// From now on the control with the keyboard focus shows it: a rounded
// outline in the focus pen just around it, drawn over its parent and moving
// with it. Standard controls, whose looks come from the style sheet, get it
// this way; widgets marked with drawsOwnFocus and popups do not. Installed
// once per application; later calls do nothing.
void installFocusOutline(QApplication& app);

}  // namespace davad::ui
