#pragma once

#include <QFont>

namespace davad::theme {

// Registers the embedded Onest faces; until it succeeds fonts start with "Segoe UI".
void loadFonts();

// The interface font: pixel size, weight on the 100-900 scale, no hinting.
QFont font(int pixelSize, int weight = 400);
// The monospace font of logs and configuration texts.
QFont mono(int pixelSize);

}  // namespace davad::theme
