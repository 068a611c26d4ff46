#include "ui/widgets/iconlabel.h"

#include "ui/theme/icons.h"

namespace davad::ui {

IconLabel::IconLabel(const QString& icon, int size, const QColor& colour, QWidget* parent)
    : QLabel(parent), m_iconSize(size) {
  setFixedSize(size, size);
  setIcon(icon, colour);
}

void IconLabel::setIcon(const QString& icon, const QColor& colour) {
  setPixmap(theme::icon(icon, m_iconSize, colour, devicePixelRatioF()));
}

}  // namespace davad::ui
