#include "ui/pages/pageparts_p.h"

#include <QFrame>

#include "ui/theme/colors.h"

namespace davad::ui {

QFrame* divider(QWidget* parent) {
  auto* line = new QFrame(parent);
  line->setFixedHeight(1);
  line->setStyleSheet(QStringLiteral("background: %1;").arg(theme::tint(20)));
  return line;
}

}  // namespace davad::ui
