#pragma once

#include <QPixmap>
#include <QSize>

namespace davad::theme {

// The soft background of the glass look at one eighth of the window size;
// the caller stretches it over the window.
QPixmap aurora(const QSize& windowSize);

// That picture stretched over a whole window at the device pixel ratio `dpr`,
// made once per size and look, so that a repaint copies only its own part.
QPixmap stretchedAurora(const QSize& windowSize, double dpr);

}  // namespace davad::theme
