#pragma once

#include <QWidget>

namespace davad::ui {

// Shows or hides a widget only when that changes what it will be. Showing a
// widget that is merely waiting for its window to appear polishes and lays out
// its whole subtree at once, which the window does again when it is shown.
inline void setShown(QWidget* widget, bool shown) {
  const bool hiddenByRequest =
      widget->testAttribute(Qt::WA_WState_ExplicitShowHide) && widget->testAttribute(Qt::WA_WState_Hidden);
  if (hiddenByRequest == shown)
    widget->setVisible(shown);
}

}  // namespace davad::ui
