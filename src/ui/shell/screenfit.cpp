#include "ui/shell/screenfit.h"

#include <algorithm>

namespace davad::ui {

namespace {

// Room left for the taskbar's neighbours and the title bar.
constexpr int kHeightMargin = 40;

}  // namespace

QSize fittedSize(const QRect& available, const QSize& size, const QSize& minimum) {
  if (size.height() > available.height() - kHeightMargin)
    return {std::max(std::min(available.width(), size.width()), minimum.width()),
            std::max(available.height() - kHeightMargin, minimum.height())};
  if (size.width() > available.width())
    return {std::max(available.width(), minimum.width()), std::max(size.height(), minimum.height())};
  return size;
}

QPoint fittedFramePosition(const QRect& available, const QRect& frame) {
  if (available.contains(frame))
    return frame.topLeft();
  const int right = available.x() + available.width();
  const int bottom = available.y() + available.height();
  return {std::max(available.x(), std::min(right - frame.width(), frame.x())),
          std::max(available.y(), std::min(bottom - frame.height(), frame.y()))};
}

}  // namespace davad::ui
