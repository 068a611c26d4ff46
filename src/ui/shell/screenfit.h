#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

// Keeping the main window on the visible part of its screen.
namespace davad::ui {

// The window's size on a screen whose available area is `available`: no
// taller than that area less 40 px, no wider than it, never below `minimum`.
QSize fittedSize(const QRect& available, const QSize& size, const QSize& minimum);

// Where the frame (title bar included) goes: unchanged when it lies inside
// `available`, else pulled in, aligned to the top-left corner when larger.
QPoint fittedFramePosition(const QRect& available, const QRect& frame);

}  // namespace davad::ui
