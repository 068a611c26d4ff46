#pragma once

class QApplication;

namespace davad::ui {

// The look chosen in "ui.ini" (colour style and glass) as theme colours,
// palette and style sheet of the whole application. Run at start and before
// every window rebuild.
void applyAppearance(QApplication& app);

}  // namespace davad::ui
