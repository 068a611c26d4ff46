#pragma once

#include "ui/widgets/factories.h"

class QFrame;
class QWidget;

namespace davad::ui {

// A 1 px hairline between rows of a card.
QFrame* divider(QWidget* parent);

}  // namespace davad::ui
