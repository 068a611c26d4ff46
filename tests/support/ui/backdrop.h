#pragma once

#include <QPaintEvent>
#include <QPainter>
#include <QWidget>

#include "ui/theme/aurora.h"
#include "ui/theme/colors.h"

namespace davad::test {

// A window background as the main window paints it: the aurora in the glass
// look, the plain background colour otherwise.
class Backdrop : public QWidget {
 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    if (theme::liquid())
      p.drawPixmap(rect(), theme::aurora(size()));
    else
      p.fillRect(rect(), theme::bg);
  }
};

}  // namespace davad::test
