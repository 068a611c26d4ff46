#pragma once

#include <QPixmap>
#include <QSize>

namespace davad::theme {

// The soft background of the glass look at one eighth of the window size;
// the caller stretches it over the window.
QPixmap aurora(const QSize& windowSize);

}  // namespace davad::theme
