#pragma once

#include <QColor>
#include <QString>

#include "ui/widgets/fitlabel.h"

class QLabel;
class QToolButton;
class QWidget;

// The common widgets of the pages and the update views. Colours are taken at
// the call: a change of style rebuilds the views rather than restyling these.
namespace davad::ui {

// A plain-text line (markup and "&" show literally) in the interface font,
// pixel size and weight, coloured opaque.
QLabel* makeLabel(const QString& text, int size, int weight, const QColor& colour, QWidget* parent);
// The same look for a text the user or a server chose, fitted to its row.
FitLabel* makeFitLabel(const QString& text, FitLabel::Fit fit, int size, int weight, const QColor& colour,
                       QWidget* parent);
// A 36 x 36 tool button with a 20 px line icon; text is its tooltip and
// accessible name.
QToolButton* iconButton(const QString& icon, const QString& text, QWidget* parent);

}  // namespace davad::ui
